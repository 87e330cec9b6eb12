#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "cpu/peripherals.h"
#include "cpu/state.h"
#include "machine_image.h"

namespace tarno::test {

// Writes every call into one log, in order, as "R90" for a read of 90 and
// "W90=55" for a write, so that tests compare the sequence the target would see.
class RecordingLink : public HardwareLinkAccess {
public:
    std::vector<std::string> log;
    uint8_t answer = 0x00;

    uint8_t linkReadSfr(uint8_t address) override {
        std::string entry(1, 'R');
        log.push_back(entry.append(hex(address, 2)));
        return answer;
    }
    void linkWriteSfr(uint8_t address, uint8_t value) override {
        std::string entry(1, 'W');
        log.push_back(entry.append(hex(address, 2)).append(1, '=').append(hex(value, 2)));
    }
};

class RecordingSerial : public SerialPortAccess {
public:
    std::vector<std::string> log;
    uint8_t received = 0x00;

    uint8_t readScon(SfrFile& sfr) override {
        log.push_back("SCON");
        sfr.at(0x98) |= 0x01;
        return sfr.at(0x98);
    }
    uint8_t readSbuf(const SfrFile&) override {
        log.push_back("SBUF");
        return received;
    }
    void writeSbuf(uint8_t byte) override {
        std::string entry("TX=");
        log.push_back(entry.append(hex(byte, 2)));
    }
};

using Log = std::vector<std::string>;

}  // namespace tarno::test

#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

#include "cpu/peripherals.h"
#include "cpu/state.h"
#include "io/physical_serial.h"

namespace tarno {

// The 8051 serial port as SCON and SBUF show it to the program. Only RI and
// TI ever change by themselves; the other SCON bits are stored as written.
class SerialPort : public SerialPortAccess {
public:
    // The serial set-up's switch to a PC serial port: on, SCON's RI and TI
    // and SBUF are those of physical; off, the screen and keyboard's.
    bool physicalSerial = false;
    PhysicalSerial physical;
    // Where transmitted bytes go in simulated mode.
    std::function<void(uint8_t)> transmit;
    // Optional source of received bytes, asked only when the program looks at
    // SCON while RI is clear, so that no waiting byte is ever overwritten.
    // Gives true and the byte when one is waiting.
    std::function<bool(uint8_t&)> takeInput;
    // Optional: told of each SCON read that leaves RI clear and TI set, in
    // either mode: a look for input that found none, after which only a byte
    // arriving can change what the program sees.
    std::function<void()> foundNoInput;
    // What a sleeper waits on for the next received byte: the device's
    // descriptor in physical mode, else -1.
    int inputDescriptor() const;

    // Bytes the program has written to SBUF, in either mode.
    uint64_t written = 0;
    // Timed mode on the screen: keys handed to the receiver, which takes
    // them one frame at a time; at most timedKeyLimit wait.
    std::deque<uint8_t> timedKeys;
    static constexpr std::size_t timedKeyLimit = 4096;

    uint8_t readScon(SfrFile& sfr) override;
    uint8_t readSbuf(const SfrFile& sfr) override;
    void writeSbuf(uint8_t byte) override;
    bool lineTimedBySimulation() const override { return !physicalSerial; }
    bool timedReceive(uint8_t& byte) override;
};

// Delivers a byte to the receiver: SBUF takes it and RI is set. A byte the
// program has not yet taken is overwritten.
void serialReceive(SfrFile& sfr, uint8_t byte);

}  // namespace tarno

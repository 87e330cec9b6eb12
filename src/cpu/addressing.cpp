#include "cpu/addressing.h"

#include "cpu/peripherals.h"

namespace tarno {

// Without a serial port attached nothing arrives and nothing goes out: SCON
// and SBUF are plain bytes, and output is dropped. The transmitter that is
// always ready belongs to the simulated port.
uint8_t readScon(Machine& m) {
    // In timed mode the line keeps its own time: RI and TI come at their bit times.
    if (m.timed.on && (m.serial == nullptr || m.serial->lineTimedBySimulation())) return m.sfr.at(sfr::SCON);
    return m.serial != nullptr ? m.serial->readScon(m.sfr) : m.sfr.at(sfr::SCON);
}

uint8_t readSbuf(Machine& m) {
    return m.serial != nullptr ? m.serial->readSbuf(m.sfr) : m.sfr.at(sfr::SBUF);
}

void writeSbuf(Machine& m, uint8_t value) {
    if (m.serial != nullptr) {
        m.serial->writeSbuf(value);
    }
}

// A forwarded read is not stored locally: the local copy keeps what was last written.
uint8_t linkRead(Machine& m, uint8_t address) {
    return m.link != nullptr ? m.link->linkReadSfr(address) : m.sfr.at(address);
}

void linkWrite(Machine& m, uint8_t address, uint8_t value) {
    if (m.link != nullptr) {
        m.link->linkWriteSfr(address, value);
    }
}

}  // namespace tarno

#pragma once
#include <cstdint>

namespace tarno {

struct SfrFile;

// The serial port side of SCON and SBUF. The core calls it only for those two
// addresses, so it is off the common paths.
class SerialPortAccess {
public:
    virtual ~SerialPortAccess() = default;
    // Gives SCON after letting the port set RI and TI in the SFR file.
    virtual uint8_t readScon(SfrFile& sfr) = 0;
    // Gives the received byte.
    virtual uint8_t readSbuf(const SfrFile& sfr) = 0;
    // Transmits a byte; SBUF in the SFR file is not changed.
    virtual void writeSbuf(uint8_t byte) = 0;
    // Timed mode: whether the simulation keeps the line's time (RI and TI
    // at their bit times), as it does for the screen terminal and standard
    // input; a device sets them itself.
    virtual bool lineTimedBySimulation() const { return true; }
    // Timed mode: a byte for the receiver when a frame may start, if one waits.
    virtual bool timedReceive(uint8_t& byte) { (void)byte; return false; }
};

// The target-hardware side of the peripheral SFRs, used only while hardware
// emulation is on.
class HardwareLinkAccess {
public:
    virtual ~HardwareLinkAccess() = default;
    virtual uint8_t linkReadSfr(uint8_t address) = 0;
    virtual void linkWriteSfr(uint8_t address, uint8_t value) = 0;
};

}  // namespace tarno

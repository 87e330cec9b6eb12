#pragma once
#include <array>
#include <cstdint>

#include "cpu/sfr_addresses.h"
#include "cpu/state.h"

namespace tarno {

// A special-function register as a direct read would give it, for viewers:
// nothing is triggered. SCON and SBUF are the stored bytes, not the serial
// port's; with hardware emulation the peripheral SFRs are the local copies
// and the target is not asked. PSW is the stored byte, which endRun composes.
inline uint8_t peekSfr(const Machine& m, uint8_t address) {
    switch (address) {
    case sfr::ACC: return m.cpu.a;
    case sfr::B: return m.cpu.b;
    case sfr::PSW: return m.cpu.psw;
    case sfr::SP: return m.cpu.sp;
    case sfr::DPL: return static_cast<uint8_t>(m.cpu.dptr);
    case sfr::DPH: return static_cast<uint8_t>(m.cpu.dptr >> 8);
    default: return m.sfr.at(address);
    }
}

// All 128 direct addresses 80-FF by peekSfr.
inline std::array<uint8_t, 128> sfrSnapshot(const Machine& m) {
    std::array<uint8_t, 128> bytes{};
    for (unsigned i = 0; i < bytes.size(); ++i) bytes[i] = peekSfr(m, static_cast<uint8_t>(0x80 + i));
    return bytes;
}

}  // namespace tarno

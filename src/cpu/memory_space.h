#pragma once
#include <cstdint>

#include "cpu/state.h"

namespace tarno {

// Which memory an editor or the loader addresses.
enum class MemorySpace : uint8_t { Internal, Data, Program };

// Plain storage, with no effect on the simulated peripherals. Internal
// addresses are 00-FF; a wider one is taken modulo 256 so that no caller can
// reach past internal RAM. Data and Program use all 16 bits; with the
// memories overlapped they are the same bytes.
inline uint8_t readMemoryByte(const Machine& m, MemorySpace space, uint16_t address) {
    switch (space) {
    case MemorySpace::Internal: return m.iram[static_cast<uint8_t>(address)];
    case MemorySpace::Data: return (*m.external)[address];
    case MemorySpace::Program: return (*m.program)[address];
    }
    return 0x00;
}

inline void writeMemoryByte(Machine& m, MemorySpace space, uint16_t address, uint8_t value) {
    switch (space) {
    case MemorySpace::Internal: m.iram[static_cast<uint8_t>(address)] = value; return;
    case MemorySpace::Data: (*m.external)[address] = value; return;
    case MemorySpace::Program: (*m.program)[address] = value; return;
    }
}

}  // namespace tarno

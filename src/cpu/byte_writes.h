#pragma once
#include <array>
#include <cstdint>

#include "cpu/memory_space.h"
#include "cpu/state.h"

namespace tarno {

// A byte of internal RAM, data memory or program memory an instruction writes.
struct ByteWrite {
    MemorySpace space;
    uint16_t address;
};

// The bytes of the three memories the instruction at the pc writes, found
// from its opcode and operands and the registers before it runs (same value
// or not; an SFR is none of them). A data memory write is listed as Data and,
// with the memories overlapped, as Program too.
struct WrittenBytes {
    std::array<ByteWrite, 3> writes{};
    uint8_t count = 0;
    bool has(MemorySpace space, uint16_t address) const;
};

WrittenBytes bytesWrittenBy(const Machine& m);

}  // namespace tarno

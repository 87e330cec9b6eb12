#pragma once
#include <cstdint>

namespace tarno {

// What the code window shows: the disassembly; each C line before its
// instructions; or the C source around the pc's line.
enum class CodeViewMode : uint8_t { Disassembly, Mixed, Source };

// Where the code and memory windows stand. They persist between commands and
// are never reset; all arithmetic on them wraps at 16 bits.
struct ViewPositions {
    uint16_t codeWindowStart = 0x0000;
    uint16_t codeWindowLast = 0x0000;   // address of the last line of the latest drawing
    uint16_t memoryWindowStart = 0x0000;
    CodeViewMode codeMode = CodeViewMode::Disassembly;  // kept from one program to the next
};

}  // namespace tarno

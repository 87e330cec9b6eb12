#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "cpu/state.h"

namespace tarno {

// Room for the longest text, "MOV   RCAP2H,RCAP2L" (19 characters), and its end mark.
using DisassemblyText = std::array<char, 20>;

// Writes the instruction at the address as one line of assembly, terminated,
// and gives its length in bytes (1 to 3). Operand bytes past FFFF are read
// from 0000 on. Every byte value yields text; nothing but the text is changed.
uint8_t disassemble(const MemoryBlock& program, uint16_t address, DisassemblyText& text);

// The text up to its end mark.
inline std::string_view disassemblyView(const DisassemblyText& text) { return text.data(); }

}  // namespace tarno

#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cpu/state.h"

namespace tarno {

// Room for the longest text, "MOV   RCAP2H,RCAP2L" (19 characters), and its end mark.
using DisassemblyText = std::array<char, 20>;

// Writes the instruction at the address as one line of assembly, terminated,
// and gives its length in bytes (1 to 3). Operand bytes past FFFF are read
// from 0000 on. Every byte value yields text; nothing but the text is changed.
uint8_t disassemble(const MemoryBlock& program, uint16_t address, DisassemblyText& text);

// A name for an operand, and the byte of it the operand reaches (`_total+1`).
struct OperandName {
    std::string name;
    uint32_t offset = 0;
};

// Where the names of a disassembly come from; nothing means the number stays.
class OperandNamer {
public:
    virtual ~OperandNamer() = default;
    virtual std::optional<OperandName> direct(uint8_t address) const = 0;       // a direct address
    virtual std::optional<OperandName> codeAddress(uint16_t address) const = 0;  // a jump or call target
    virtual std::optional<OperandName> dataPointer(uint16_t value) const = 0;    // the constant of MOV DPTR,#
};

// The instruction as disassemble writes it, with names where the namer has
// them, in at most `columns` characters: names too long are cut and end in
// `~`. Gives the length of the instruction.
uint8_t disassembleNamed(const MemoryBlock& program, uint16_t address, const OperandNamer& names, std::string& text,
                         std::size_t columns);

// The text up to its end mark.
inline std::string_view disassemblyView(const DisassemblyText& text) { return text.data(); }

}  // namespace tarno

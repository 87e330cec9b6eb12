#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "cpu/state.h"
#include "symbols/program_symbols.h"

// A variable of the loaded program's symbols read from the machine and shown
// by its type. What the symbols leave open (no address, no type, a local of
// a function the pc is not in) is told as such, never guessed.

namespace tarno {

// The variable a name stands for at the pc: a local of the function the pc
// is in (the innermost block that the pc's line sees), a static of its
// module, a global; `function.name` names a local outright. Without one,
// problem says why ("not known", "a local of f: the pc is not in f").
struct FoundVariable {
    const Variable* variable = nullptr;
    std::string problem;
};
FoundVariable findVariable(const ProgramSymbols& symbols, std::string_view name, uint16_t pc);

// "name = value" with the value as the type reads it, or with what is not known.
std::string variableText(const Machine& m, const ProgramSymbols& symbols, const Variable& variable);

// The value alone, from the bytes of a type (least significant first).
std::string valueOfBytes(const ProgramSymbols& symbols, std::string_view module, const ParsedType& type,
                         const uint8_t* bytes, std::size_t count);

}  // namespace tarno

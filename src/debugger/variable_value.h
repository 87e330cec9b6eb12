#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/state.h"
#include "debugger/value.h"
#include "symbols/program_symbols.h"

// A variable of the loaded program's symbols read from the machine and shown
// by its type. What the symbols leave open (no address, no type, a local of
// a function the pc is not in) is told as such, never guessed.

namespace tarno {

// The variable a name stands for at the pc: a local in scope where the pc is
// (the innermost block first), a static of the pc's module, a global.
// `function.name` names a local outright, and reaches one with a fixed home
// (a static, a local of a function that calls others) from anywhere;
// `file.c:name` a static of that file, `file.c:function.name` a local of a
// function there. Where the symbols leave open which of several is meant,
// every one is given, each with its label; without one, problem says why
// ("not known", "a local of f: the pc is not in it").
struct VariableCandidate {
    const Variable* variable = nullptr;
    std::string label;  // `util.c:counter`, `main.s (block of main.c:17)`
};
struct FoundVariable {
    const Variable* variable = nullptr;
    std::string shownAs;                        // its label where the name alone is not enough
    std::vector<VariableCandidate> candidates;  // instead of variable, two or more
    std::string why;                            // for the candidates
    std::string problem;
};
FoundVariable findVariable(const ProgramSymbols& symbols, std::string_view name, uint16_t pc);

// What E shows for what findVariable found: the value, every candidate's, or the problem.
std::string foundText(const Machine& m, const ProgramSymbols& symbols, const FoundVariable& found);

// A variable read from its home: memory, registers, a stack frame, a bit;
// NotKnown with why where the symbols do not give the home.
Value valueOfVariable(const Machine& m, const ProgramSymbols& symbols, const Variable& variable);

// "name = value" with the value as the type reads it, or with what is not known.
std::string variableText(const Machine& m, const ProgramSymbols& symbols, const Variable& variable);
// The same under another name than the variable's own.
std::string variableText(const Machine& m, const ProgramSymbols& symbols, const Variable& variable,
                         std::string_view shownAs);

// The value alone, from the bytes of a type (least significant first).
std::string valueOfBytes(const ProgramSymbols& symbols, std::string_view module, const ParsedType& type,
                         const uint8_t* bytes, std::size_t count);

}  // namespace tarno

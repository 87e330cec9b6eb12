#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "cpu/state.h"
#include "debugger/expression.h"
#include "debugger/value.h"
#include "symbols/program_symbols.h"

// An expression's value in the machine as it stands, the pc deciding which
// of the program's names are in scope (findVariable's rules). Every failure
// is an Error value with its message, never an exception.
namespace tarno {

struct EvaluationPlace {
    const Machine& machine;
    const ProgramSymbols& symbols;
    uint16_t pc = 0;
};

Value evaluate(const Expression& expression, const EvaluationPlace& place);
// Parsed and evaluated; a text that does not parse is an Error value.
Value evaluate(std::string_view text, const EvaluationPlace& place);

// The name an expression of one name stands for, as findVariable takes it:
// `count`, `util.c:counter`, and `bump.calls` where bump is a function
// (else a member of bump); empty when the expression is more than a name.
std::string plainName(const Expression& expression, const ProgramSymbols& symbols);

}  // namespace tarno

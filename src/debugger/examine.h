#pragma once
#include <string>
#include <string_view>

#include "cpu/state.h"
#include "symbols/program_symbols.h"

// What examining an expression shows, in one line that a front end wraps:
// a name as it always was ("total = 55 (0x0037)", each candidate where the
// name is one of several, or why it is not known), a register by its name
// ("R7 = 17 (0x11)"), any other expression as "text = value", or as
// "text: why" where it cannot be had.
namespace tarno {

std::string examineText(const Machine& m, const ProgramSymbols& symbols, std::string_view text);

}  // namespace tarno

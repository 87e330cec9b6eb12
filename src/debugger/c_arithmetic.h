#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "debugger/expression.h"
#include "debugger/value.h"
#include "symbols/program_symbols.h"

// C's operators and conversions on the program's values, with SDCC's sizes
// (int 16 bits, long 32, long long 64): chars, bits and bit fields promoted
// to int, then the usual arithmetic conversions; pointers step by the size
// of what they point to; floats are single precision, as SDCC's are.
// Results are computed values: they live nowhere.
namespace tarno {

// An integer of a size (1, 2, 4, 8) and signedness, its bits truncated to it.
Value integerValue(uint64_t bits, uint32_t size, bool isSigned);

// The value of an integer, a bit or a bit field as a number; nothing for other types.
std::optional<int64_t> integerOf(const Value& value);
// Whether a number or a pointer is non-zero; nothing for other types.
std::optional<bool> truthOf(const Value& value);

// - + ~ !
Value unaryOperation(const ProgramSymbols& symbols, Operator op, const Value& operand);
// Every binary operator but && and ||, whose right side is read only when needed.
Value binaryOperation(const ProgramSymbols& symbols, Operator op, const Value& left, const Value& right);
// (type)value.
Value castTo(const ProgramSymbols& symbols, const Value& value, const ParsedType& type, std::string module);

}  // namespace tarno

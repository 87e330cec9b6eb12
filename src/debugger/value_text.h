#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "debugger/value.h"
#include "symbols/program_symbols.h"

// What a value shows: each leaf in C's form and in hexadecimal, and a whole
// value in one line as the screen's E shows it.
namespace tarno {

struct LeafText {
    std::string c;    // `65 'A'`, `-3`, `1.5`, `xdata:0x1234`, `1 (true)`
    std::string hex;  // `0x41`, `0xFFFD`; empty where it says nothing more (a function)
};
// The texts of a value that is no struct or array, from its bytes (least
// significant first); nothing when the bytes do not hold its type.
std::optional<LeafText> leafText(const ParsedType& type, std::span<const uint8_t> bytes);

// A leaf as E shows it: the C form, with the hexadecimal beside an integer
// that is no printable character (`503 (0x01F7)`, `200 (0xC8)`, `65 'A'`).
std::string shownLeaf(const ParsedType& type, const LeafText& text);

// The whole value in one line: `{x = 3 (0x0003), y = 112 'p'}`, every
// element of an array. The nesting a file's layouts can make and the text
// are bounded: past them the value shows "not known" and "...".
std::string shownText(const ProgramSymbols& symbols, std::string_view module, const ParsedType& type,
                      std::span<const uint8_t> bytes);
std::string shownText(const ProgramSymbols& symbols, const Value& value);

}  // namespace tarno

#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

// Hexadecimal as the user writes it: one rule for every number read from a
// prompt, a command-line option or a watchpoint or breakpoint text, and the
// one digit rule that the loader and the editors read digits by.

namespace tarno {

// What hexDigitValue gives for a character that is no hexadecimal digit: every
// bit set, so that the usual test "value below 16" rejects it.
inline constexpr unsigned notHexDigit = ~0u;

// 0-9 for '0'-'9', 10-15 for 'A'-'F' and 'a'-'f'.
constexpr unsigned hexDigitValue(int character) {
    if (character >= '0' && character <= '9') return static_cast<unsigned>(character - '0');
    if (character >= 'A' && character <= 'F') return static_cast<unsigned>(character - 'A' + 10);
    if (character >= 'a' && character <= 'f') return static_cast<unsigned>(character - 'a' + 10);
    return notHexDigit;
}

// A hexadecimal number up to maximum: 0x or 0X if the writer likes, then
// digits of either case. Leading zeros are no digits too many, so that 0030
// names internal byte 30 as 0030 names data byte 0030, and an address copied
// from the linker's eight-digit map (00000030) is taken too. Empty, a 0x
// alone, anything but a digit (a sign, a space, an h after), or a value
// past maximum is no number.
constexpr std::optional<uint32_t> parseHexNumber(std::string_view text, uint32_t maximum) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
    if (text.empty()) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        const unsigned digit = hexDigitValue(static_cast<unsigned char>(c));
        if (digit >= 16) return std::nullopt;
        value = value * 16 + digit;
        if (value > maximum) return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

}  // namespace tarno

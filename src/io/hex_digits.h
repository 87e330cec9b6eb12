#pragma once
#include <cstdint>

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

}  // namespace tarno

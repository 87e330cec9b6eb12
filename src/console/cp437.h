#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarno {

// The Unicode glyph of every CP437 code as the PC's text screen shows it; the
// codes below 0x20 and 0x7F are pictures (☺ ☻ ♥ … ⌂), never control codes.
extern const std::array<char32_t, 256> cp437Glyphs;

inline char32_t cp437ToUnicode(uint8_t code) { return cp437Glyphs[code]; }

// One plain ASCII character that stands for a code in text dumps: printable
// ASCII as itself, line drawing as + - | =, blocks as #, others as '.'.
char cp437ToAscii(uint8_t code);

// The ASCII character nearest to a code's glyph, for a terminal that cannot
// show the glyph: letters without their accents, arrows as < > ^ v, line
// drawing as + - | =, blocks as #.
char cp437NearestAscii(uint8_t code);

// The lines of a line-drawing glyph (single or double alike), by the sides of
// the cell they reach; 0 for every other code.
namespace boxArm {
inline constexpr uint8_t Up = 1, Down = 2, Left = 4, Right = 8;
}
uint8_t cp437BoxArms(uint8_t code);

// The code whose glyph is c among the codes that are text rather than
// control characters: ASCII as itself, the rest from 0x80-0xFF; -1 if none.
int cp437FromUnicode(char32_t c);

// One character of UTF-8 text: its code point and byte length, or, for a
// byte that begins no valid character, code point -1 and length 1.
struct Utf8Character {
    int32_t codePoint = -1;
    std::size_t length = 1;
};
// The character at the front of a non-empty text; a character cut off by the
// end of the text is invalid.
Utf8Character utf8Front(std::string_view text);

// UTF-8 text for a CP437 screen: each character as its code, '?' where it has
// none and for each byte that is not valid UTF-8.
std::string utf8ToCp437(std::string_view text);

// The UTF-8 bytes of a code's glyph (ASCII as itself).
std::string cp437ToUtf8(uint8_t code);

}  // namespace tarno

#pragma once
#include <array>
#include <cstdint>

namespace tarno {

// The Unicode glyph of every CP437 code as the PC's text screen shows it; the
// codes below 0x20 and 0x7F are pictures (☺ ☻ ♥ … ⌂), never control codes.
extern const std::array<char32_t, 256> cp437Glyphs;

inline char32_t cp437ToUnicode(uint8_t code) { return cp437Glyphs[code]; }

// One plain ASCII character that stands for a code in text dumps: printable
// ASCII as itself, line drawing as + - | =, blocks as #, others as '.'.
char cp437ToAscii(uint8_t code);

}  // namespace tarno

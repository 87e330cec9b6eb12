#include <gtest/gtest.h>

#include <set>

#include "console/cp437.h"

namespace tarno {
namespace {

struct GlyphCase {
    uint8_t code;
    char32_t glyph;
};

class Glyphs : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(Glyphs, MapToTheirUnicodePicture) { EXPECT_EQ(cp437ToUnicode(GetParam().code), GetParam().glyph); }

INSTANTIATE_TEST_SUITE_P(
    Cp437, Glyphs,
    ::testing::Values(GlyphCase{0x01, U'☺'}, GlyphCase{0x02, U'☻'}, GlyphCase{0x03, U'♥'}, GlyphCase{0x07, U'•'},
                      GlyphCase{0x0A, U'◙'}, GlyphCase{0x0D, U'♪'}, GlyphCase{0x1B, U'←'}, GlyphCase{0x1F, U'▼'},
                      GlyphCase{0x7F, U'⌂'}, GlyphCase{0xDB, U'█'}, GlyphCase{0xB0, U'░'}, GlyphCase{0xC9, U'╔'},
                      GlyphCase{0xBB, U'╗'}, GlyphCase{0xC8, U'╚'}, GlyphCase{0xBC, U'╝'}, GlyphCase{0xCD, U'═'},
                      GlyphCase{0xBA, U'║'}, GlyphCase{0xDA, U'┌'}, GlyphCase{0xBF, U'┐'}, GlyphCase{0xC0, U'└'},
                      GlyphCase{0xD9, U'┘'}, GlyphCase{0xC4, U'─'}, GlyphCase{0xB3, U'│'}, GlyphCase{0xD5, U'╒'},
                      GlyphCase{0xB8, U'╕'}, GlyphCase{0xD4, U'╘'}, GlyphCase{0xBE, U'╛'}, GlyphCase{0x80, U'Ç'},
                      GlyphCase{0xE1, U'ß'}, GlyphCase{0xE3, U'π'}, GlyphCase{0x41, U'A'}, GlyphCase{0x20, U' '}));

TEST(Cp437, NoCodeBecomesAControlCharacter) {
    for (int c = 0; c < 256; ++c) {
        const char32_t g = cp437ToUnicode(static_cast<uint8_t>(c));
        EXPECT_GE(g, U' ') << c;
        EXPECT_FALSE(g >= 0x7F && g < 0xA0) << c;
    }
}

TEST(Cp437, PrintableCodesAreDistinctGlyphs) {
    std::set<char32_t> seen;
    for (int c = 1; c < 255; ++c) {
        if (c == 0x20) continue;
        EXPECT_TRUE(seen.insert(cp437ToUnicode(static_cast<uint8_t>(c))).second) << c;
    }
}

TEST(Cp437, AsciiStandInsKeepLineDrawingReadable) {
    EXPECT_EQ(cp437ToAscii('A'), 'A');
    EXPECT_EQ(cp437ToAscii(0xC9), '+');
    EXPECT_EQ(cp437ToAscii(0xCD), '=');
    EXPECT_EQ(cp437ToAscii(0xC4), '-');
    EXPECT_EQ(cp437ToAscii(0xB3), '|');
    EXPECT_EQ(cp437ToAscii(0xDB), '#');
    EXPECT_EQ(cp437ToAscii(0x01), '.');
}

}  // namespace
}  // namespace tarno

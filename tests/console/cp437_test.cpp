/*
 * Holds the code page 437 conversions to fixed examples and to rules checked over whole ranges of
 * codes. The examples pin single pictures, ASCII substitutes and box arms; the loops catch a wrong
 * entry that no example names. The last tests turn to UTF-8 text and require that what goes out to
 * UTF-8 comes back as the same code.
 */
#include <gtest/gtest.h>

#include <iomanip>
#include <set>
#include <string>

#include "console/cp437.h"
#include "support/case_names.h"

namespace tarno {
namespace {

struct GlyphCase {
    uint8_t code;
    char32_t glyph;
};

// The width lasts for one output only and is set again for the code point, while hex and the zero
// fill carry over.
void PrintTo(const GlyphCase& c, std::ostream* os) {
    *os << "code " << std::uppercase << std::hex << std::setfill('0') << std::setw(2) << int(c.code) << " as U+"
        << std::setw(4) << static_cast<uint32_t>(c.glyph);
}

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
                      GlyphCase{0xE1, U'ß'}, GlyphCase{0xE3, U'π'}, GlyphCase{0x41, U'A'}, GlyphCase{0x20, U' '}),
    test::NamedAsPrinted());

TEST(Cp437, NoCodeBecomesAControlCharacter) {
    for (int c = 0; c < 256; ++c) {
        const char32_t g = cp437ToUnicode(static_cast<uint8_t>(c));
        EXPECT_GE(g, U' ') << c;
        // 7F and 80-9F are control characters in Unicode too, so code 7F needs a picture of its
        // own, the house at U+2302.
        EXPECT_FALSE(g >= 0x7F && g < 0xA0) << c;
    }
}

TEST(Cp437, PrintableCodesAreDistinctGlyphs) {
    std::set<char32_t> seen;
    // 00, 20 and FF are left out, so blanks may share a glyph. For the rest, insert reports false
    // as soon as two codes have the same one.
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

TEST(Cp437, NearestAsciiOfEveryCodeIsPrintable) {
    for (int c = 0; c < 256; ++c) {
        const char a = cp437NearestAscii(static_cast<uint8_t>(c));
        EXPECT_TRUE(a >= 0x20 && a < 0x7F) << c;
        // Printable ASCII has to stand for itself; only the codes outside 20-7E may be replaced by
        // something similar.
        if (c >= 0x20 && c < 0x7F) {
            EXPECT_EQ(a, c);
        }
    }
}

TEST(Cp437, NearestAsciiKeepsLettersArrowsAndLines) {
    const struct {
        uint8_t code;
        char ascii;
    } cases[] = {
        {0x81, 'u'}, {0x82, 'e'}, {0x80, 'C'}, {0x8E, 'A'}, {0x9A, 'U'}, {0xA4, 'n'}, {0xE1, 'B'},
        {0x1A, '>'}, {0x1B, '<'}, {0x18, '^'}, {0x19, 'v'}, {0xF1, '+'}, {0xFD, '2'}, {0xF8, 'o'},
        {0xDA, '+'}, {0xC4, '-'}, {0xCD, '='}, {0xB3, '|'}, {0xBA, '|'}, {0xCE, '+'}, {0xDB, '#'},
        {0xB0, '#'}, {0x00, ' '}, {0xFF, ' '},
    };
    for (const auto& c : cases) EXPECT_EQ(cp437NearestAscii(c.code), c.ascii) << int(c.code);
}

// The arms say which sides of the cell a line reaches, whether it is single or double: B5 mixes
// both and still gives Up, Down and Left. A plus sign has none, although it is the ASCII
// substitute for corners.
TEST(Cp437, BoxArmsFollowTheGlyphs) {
    using namespace boxArm;
    EXPECT_EQ(cp437BoxArms(0xDA), Down | Right);      // ┌
    EXPECT_EQ(cp437BoxArms(0xBB), Down | Left);       // ╗
    EXPECT_EQ(cp437BoxArms(0xC8), Up | Right);        // ╚
    EXPECT_EQ(cp437BoxArms(0xD9), Up | Left);         // ┘
    EXPECT_EQ(cp437BoxArms(0xCD), Left | Right);      // ═
    EXPECT_EQ(cp437BoxArms(0xBA), Up | Down);         // ║
    EXPECT_EQ(cp437BoxArms(0xC3), Up | Down | Right); // ├
    EXPECT_EQ(cp437BoxArms(0xB5), Up | Down | Left);  // ╡
    EXPECT_EQ(cp437BoxArms(0xD0), Up | Left | Right); // ╨
    EXPECT_EQ(cp437BoxArms(0xD1), Down | Left | Right); // ╤
    EXPECT_EQ(cp437BoxArms(0xD8), Up | Down | Left | Right); // ╪
    EXPECT_EQ(cp437BoxArms(0xDB), 0);
    EXPECT_EQ(cp437BoxArms('+'), 0);
    // Every glyph of B3-DA is a line-drawing character and has arms.
    for (int c = 0xB3; c <= 0xDA; ++c) {
        // 2500-257F is Unicode's box drawing block. The full block of DB, the code just after this
        // range, lies beyond it at U+2588.
        const char32_t g = cp437ToUnicode(static_cast<uint8_t>(c));
        EXPECT_TRUE(g >= 0x2500 && g < 0x2580) << c;
        EXPECT_NE(cp437BoxArms(static_cast<uint8_t>(c)), 0) << c;
    }
}

TEST(Cp437, Utf8TextShowsAsItsCp437Codes) {
    // The literals are split because a hex escape takes in every hex digit that follows, and the f
    // would become part of it.
    EXPECT_EQ(utf8ToCp437("pr\xc3\xbc" "f.hex"), "pr\x81" "f.hex");
    EXPECT_EQ(utf8ToCp437("\xc3\xa9t\xc3\xa9 \xc3\x9f"), "\x82t\x82 \xe1");
    EXPECT_EQ(utf8ToCp437("\xe2\x82\xac.hex"), "?.hex");          // € has no code
    // The picture of code 01 is not mapped back, so this name cannot bring a code below 20 into
    // the text.
    EXPECT_EQ(utf8ToCp437("\xe2\x98\xba.hex"), "?.hex");          // nor is ☺ text
    // E9 would open a three-byte UTF-8 sequence, but b cannot continue it. Only the stray byte
    // becomes a question mark and b is kept.
    EXPECT_EQ(utf8ToCp437("a\xe9" "b"), "a?b");                   // Latin-1 bytes
    EXPECT_EQ(utf8ToCp437("\xf0\x9f\x98\x80!"), "?!");            // one ? per character
    EXPECT_EQ(utf8ToCp437("plain.hex"), "plain.hex");
}

TEST(Cp437, EveryTextCodeGoesToUtf8AndBack) {
    for (int c = 0x20; c < 256; ++c) {
        if (c == 0x7F) continue;
        const std::string utf8 = cp437ToUtf8(static_cast<uint8_t>(c));
        // FF has to come back as FF, so its UTF-8 form cannot be the plain space of code 20, even
        // though its nearest ASCII is a space.
        EXPECT_EQ(utf8ToCp437(utf8), std::string(1, static_cast<char>(c))) << c;
        const Utf8Character front = utf8Front(utf8);
        // The first character has to span the whole string: one code gives exactly one UTF-8
        // character.
        EXPECT_EQ(front.length, utf8.size());
        EXPECT_EQ(cp437FromUnicode(static_cast<char32_t>(front.codePoint)), c);
    }
}

}  // namespace
}  // namespace tarno

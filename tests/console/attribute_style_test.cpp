/*
 * Checks how a PC text attribute byte, foreground in the low nibble and background in the high
 * one, becomes a terminal style. One table of cases drives colourStyle at two colour depths, the
 * other monochromeStyle. Fields that stay the same for a whole table are checked in the test body
 * and have no column in the cases.
 */
#include <gtest/gtest.h>

#include <iomanip>

#include "console/attribute_style.h"
#include "support/case_names.h"

namespace tarno {
namespace {

struct ColourCase {
    uint8_t attr;
    bool sixteen;
    int fg, bg;
    bool bold;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ColourCase. The depth is in the text because 1E and F1 each occur at both depths.
void PrintTo(const ColourCase& c, std::ostream* os) {
    *os << "attribute " << std::uppercase << std::hex << std::setfill('0') << std::setw(2) << int(c.attr)
        << (c.sixteen ? " with 16 colours" : " with 8 colours");
}

class ColourStyles : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourStyles, MapPcColoursToAnsiNumbers) {
    const ColourCase& c = GetParam();
    const AttributeStyle s = colourStyle(c.attr, c.sixteen);
    EXPECT_EQ(s.foreground, c.fg);
    EXPECT_EQ(s.background, c.bg);
    EXPECT_EQ(s.bold, c.bold);
    EXPECT_FALSE(s.reverse);
    EXPECT_FALSE(s.underline);
}

// PC colours keep blue in bit 0 and red in bit 2, ANSI the other way round, so the two bits swap.
// In 1E the foreground E is 6 plus the bright bit; 6 becomes 3, which gives 11 with sixteen
// colours, or 3 and bold with eight.
INSTANTIATE_TEST_SUITE_P(
    AttributeStyle, ColourStyles,
    ::testing::Values(ColourCase{0x17, true, 7, 4, false},    // light grey on blue: the code window
                      ColourCase{0x57, true, 7, 5, false},    // on magenta
                      ColourCase{0x47, true, 7, 1, false},    // on red
                      ColourCase{0x30, true, 0, 6, false},    // black on cyan: the message window
                      ColourCase{0x67, true, 7, 3, false},    // on brown
                      ColourCase{0x70, true, 0, 7, false},    // black on light grey: prompts
                      ColourCase{0x21, true, 4, 2, false},    // blue on green
                      ColourCase{0x1E, true, 11, 4, false},   // yellow keeps its brightness
                      ColourCase{0xF1, true, 4, 15, false},   // bright background
                      ColourCase{0x1E, false, 3, 4, true},    // eight colours: bright text bold
                      ColourCase{0xF1, false, 4, 7, false},   // eight colours: background dimmed
                      ColourCase{0x00, true, 0, 0, false}),
    test::NamedAsPrinted());

struct MonoCase {
    uint8_t attr;
    bool bold, underline, reverse;
};

void PrintTo(const MonoCase& c, std::ostream* os) {
    *os << "attribute " << std::uppercase << std::hex << std::setfill('0') << std::setw(2) << int(c.attr);
}

class MonochromeStyles : public ::testing::TestWithParam<MonoCase> {};

TEST_P(MonochromeStyles, FollowTheMonochromeAdapter) {
    const MonoCase& c = GetParam();
    const AttributeStyle s = monochromeStyle(c.attr);
    EXPECT_EQ(s.bold, c.bold);
    EXPECT_EQ(s.underline, c.underline);
    EXPECT_EQ(s.reverse, c.reverse);
    // -1 means no colour number, since 0 is already black.
    EXPECT_EQ(s.foreground, -1);
    EXPECT_EQ(s.background, -1);
}

// A foreground with its low three bits clear on a nonzero background is reversed (30, 70, 78),
// while 17 stays plain. Bit 3 adds bold and foreground 1 underlines, so 09 gives both.
INSTANTIATE_TEST_SUITE_P(AttributeStyle, MonochromeStyles,
                         ::testing::Values(MonoCase{0x07, false, false, false}, MonoCase{0x70, false, false, true},
                                           MonoCase{0x0F, true, false, false}, MonoCase{0x01, false, true, false},
                                           MonoCase{0x09, true, true, false}, MonoCase{0x78, true, false, true},
                                           MonoCase{0x30, false, false, true}, MonoCase{0x17, false, false, false}),
                         test::NamedAsPrinted());

}  // namespace
}  // namespace tarno

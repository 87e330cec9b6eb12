/*
 * Checks the text that format builds from printf-like conversions, and how printWindow puts such
 * text into a console window. A table pairs formatted results with the text expected, and one
 * parameterized body compares them. The window tests print through a Console on a
 * ScriptedTerminal, then read cells and cursor back from the console's screen and window record.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/format.h"
#include "console/scripted_terminal.h"

namespace tarno {
namespace {

// Both %x and %X give capitals, unlike standard printf, where %x is lower case. A uint8_t counts
// as a number: 0x0A gives 0A, not the character with that code.
TEST(FormatText, HexadecimalIsUpperCaseForBothConversions) {
    EXPECT_EQ(format("%04x", 255), "00FF");
    EXPECT_EQ(format("%04X", 255), "00FF");
    EXPECT_EQ(format("%x", 0xABCDEFu), "ABCDEF");
    EXPECT_EQ(format("%02x", uint8_t{0x0A}), "0A");
    EXPECT_EQ(format("%x", 0), "0");
}

struct FormatCase {
    const char* name;
    // Filled while the case table is built, before a test body runs; the body only compares.
    std::string got;
    std::string expected;
};

// googletest finds this by argument-dependent lookup and prints the case name instead of the
// struct's bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class FormatCases : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatCases, GivesTheExpectedText) { EXPECT_EQ(GetParam().got, GetParam().expected); }

// With %05d the sign counts in the width, so -42 gets two zeros: -0042. Missing arguments read as
// 0 or empty text, and the unknown %q stays in the text without using up the 5, which %d then
// takes. The last case compares only the length, as a width of 999999999 is cut to 1024.
INSTANTIATE_TEST_SUITE_P(
    Conversions, FormatCases,
    ::testing::Values(
        FormatCase{"decimal", format("%d", 1234), "1234"},
        FormatCase{"negative", format("%d", -56), "-56"},
        FormatCase{"i_as_d", format("%i", -7), "-7"},
        FormatCase{"zero_pad_negative", format("%05d", -42), "-0042"},
        FormatCase{"width_right", format("%5d", 42), "   42"},
        FormatCase{"width_left", format("%-5d|", 42), "42   |"},
        FormatCase{"minus_beats_zero", format("%-05d|", 42), "42   |"},
        FormatCase{"unsigned", format("%u", 65535u), "65535"},
        FormatCase{"negative_as_unsigned", format("%u", -1), "4294967295"},
        FormatCase{"negative_as_hex", format("%x", -1), "FFFFFFFF"},
        FormatCase{"wide_hex", format("%x", uint64_t{0x123456789ABCDEF0}), "123456789ABCDEF0"},
        FormatCase{"min_int64", format("%d", INT64_MIN), "-9223372036854775808"},
        FormatCase{"char", format("[%c]", 'A'), "[A]"},
        FormatCase{"char_from_int", format("%c", 0x41), "A"},
        FormatCase{"char_width", format("%3c|%-3c|", 'x', 'y'), "  x|y  |"},
        FormatCase{"string", format("%s and %s", "code", std::string("data")), "code and data"},
        FormatCase{"string_width", format("[%6s][%-6s]", "ab", "cd"), "[    ab][cd    ]"},
        FormatCase{"string_precision", format("[%.3s]", "abcdef"), "[abc]"},
        FormatCase{"string_width_precision", format("[%-5.2s]", "abcdef"), "[ab   ]"},
        FormatCase{"string_shorter_than_precision", format("[%.9s]", "ab"), "[ab]"},
        FormatCase{"percent", format("100%%"), "100%"},
        FormatCase{"long_modifier_ignored", format("%lu %lx", 10ul, 255ul), "10 FF"},
        FormatCase{"status_line", format("Code and data are %s, Hardware emulation is %sabled", "separate", "dis"),
                   "Code and data are separate, Hardware emulation is disabled"},
        FormatCase{"stopped_at", format(", Stopped at %04x", 0x1234), ", Stopped at 1234"},
        FormatCase{"missing_argument", format("[%d][%s]"), "[0][]"},
        FormatCase{"surplus_argument", format("x", 1, 2), "x"},
        FormatCase{"unknown_conversion", format("%q%d", 5), "%q5"},
        FormatCase{"trailing_percent", format("50%"), "50%"},
        FormatCase{"huge_width_is_capped", std::to_string(format("%999999999d", 1).size()), "1024"}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST(PrintWindow, WritesAtMostEightyCharacters) {
    ScriptedTerminal terminal;
    Console console(terminal);
    const WindowHandle w = console.openWindow(0, 0, 80, 3, 0x0107);
    // Of these 101 characters the limit drops the last 21, among them the y.
    console.printWindow(w, "%s", std::string(100, 'x') + "y");
    // 80 characters fill the first row and wrap; nothing reached the second.
    EXPECT_EQ(console.screen().at(79, 0).ch, 'x');
    EXPECT_EQ(console.screen().at(0, 1).ch, ' ');
    EXPECT_EQ(console.record(w).cursorY, 1);
    EXPECT_EQ(console.record(w).cursorX, 0);
}

TEST(PrintWindow, FormatsIntoTheWindow) {
    ScriptedTerminal terminal;
    Console console(terminal);
    const WindowHandle w = console.openWindow(10, 5, 20, 3, 0x0007);
    console.printWindow(w, "PC=%04x", 0x2A);
    std::string got;
    // PC=002A has seven characters and starts in the window's corner, so it covers columns 10 to
    // 16.
    for (int x = 10; x < 17; ++x) got += static_cast<char>(console.screen().at(x, 5).ch);
    EXPECT_EQ(got, "PC=002A");
}

}  // namespace
}  // namespace tarno

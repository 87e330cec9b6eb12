/*
 * Checks printableText with one table of cases, each row giving input bytes and the exact text
 * expected for them. Control bytes, DEL and bytes that form no whole UTF-8 character must come out
 * as \x and two uppercase hex digits; other text, UTF-8 letters included, passes unchanged.
 */
#include "console/printable_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tarno {
namespace {

struct PrintableCase {
    const char* name;
    std::string_view input;
    std::string_view shown;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const PrintableCase& c, std::ostream* os) { *os << c.name; }

class PrintableText : public testing::TestWithParam<PrintableCase> {};

TEST_P(PrintableText, ShowsEveryByteThatIsNoCharacterEscaped) {
    const PrintableCase& c = GetParam();
    EXPECT_EQ(printableText(c.input), c.shown);
}

using namespace std::string_view_literals;

// Some literals are split because a hex escape takes in every hex digit that follows: unsplit,
// "\xbcf" would be one escape.
INSTANTIATE_TEST_SUITE_P(
    Console, PrintableText,
    testing::Values(PrintableCase{"PlainText", "prog.hex --max 5", "prog.hex --max 5"},
                    PrintableCase{"Empty", "", ""},
                    PrintableCase{"EscapeSequence", "\x1b[2J", "\\x1B[2J"},
                    PrintableCase{"OperatingSystemCommand", "\x1b]0;title\x07", "\\x1B]0;title\\x07"},
                    PrintableCase{"LineBreaksAndTabs", "a\nb\rc\td", "a\\x0Ab\\x0Dc\\x09d"},
                    PrintableCase{"ZeroByte", "a\0b"sv, "a\\x00b"},
                    PrintableCase{"Delete", "\x7f", "\\x7F"},
                    PrintableCase{"Utf8Letters", "pr\xc3\xbc" "f.hex", "pr\xc3\xbc" "f.hex"},
                    // A terminal may take U+009B as CSI.
                    PrintableCase{"C1ControlInUtf8", "\xc2\x9b" "2J", "\\xC2\\x9B2J"},
                    PrintableCase{"NoBreakSpaceStays", "\xc2\xa0", "\xc2\xa0"},
                    PrintableCase{"LoneC1Byte", "\x9b" "2J", "\\x9B2J"},
                    PrintableCase{"CharacterCutOff", "ab\xe2\x82", "ab\\xE2\\x82"},
                    PrintableCase{"BackslashStays", "a\\b", "a\\b"}),
    [](const testing::TestParamInfo<PrintableCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarno

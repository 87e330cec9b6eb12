// Text from outside as messages show it: controls escaped, characters kept.
#include <gtest/gtest.h>

#include <string>

#include "console/escape_controls.h"

namespace tarno {
namespace {

// Each case pairs raw bytes with the exact text escapeControls must return for them, and the one
// parameterized test compares the two for every case in the table.
struct EscapeCase {
    const char* name;
    // A std::string so that a case can hold a NUL: "a\0b\x7f" is built with length 4, or it would
    // end after the a.
    std::string given;
    std::string shown;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in EscapeCase's namespace.
void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

class EscapesControls : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapesControls, AsTheMessageShowsIt) { EXPECT_EQ(escapeControls(GetParam().given), GetParam().shown); }

// Literals are split where a hex digit follows a hex escape: "\x9b" "2J" keeps the 2 out of the
// escape. C2 9B is escaped as a C1 control, but 9B alone stays.
INSTANTIATE_TEST_SUITE_P(
    Bytes, EscapesControls,
    ::testing::Values(
        EscapeCase{"PlainAsciiStays", "100 P3.2 high", "100 P3.2 high"},
        EscapeCase{"EmptyStaysEmpty", "", ""},
        EscapeCase{"EscapeSequenceCannotClearTheScreen", "\x1b[2J\x1b]0;title\x07", "\\x1B[2J\\x1B]0;title\\x07"},
        EscapeCase{"TabLineFeedCarriageReturnByName", "a\tb\nc\rd", "a\\tb\\nc\\rd"},
        EscapeCase{"BackslashDoubledSoAnEscapeIsNeverTheText", "C:\\x1B", "C:\\\\x1B"},
        EscapeCase{"NulAndDelete", std::string("a\0b\x7f", 4), "a\\x00b\\x7F"},
        EscapeCase{"EveryOtherC0Control", "\x01\x08\x0b\x0c\x1f", "\\x01\\x08\\x0B\\x0C\\x1F"},
        EscapeCase{"C1ControlsAsUtf8ByteByByte", "x\xc2\x9b" "2J\xc2\x85", "x\\xC2\\x9B2J\\xC2\\x85"},
        EscapeCase{"Utf8CharactersStay", "pr\xc3\xbc" "f \xe2\x82\xac \xf0\x9f\x98\x80 \xc2\xa0", "pr\xc3\xbc" "f \xe2\x82\xac \xf0\x9f\x98\x80 \xc2\xa0"},
        EscapeCase{"BytesThatAreNotUtf8Stay", "pr\xfc" "f \x9b \xc3", "pr\xfc" "f \x9b \xc3"},
        EscapeCase{"ACutSequenceDoesNotSwallowTheControlAfterIt", "\xe2\x82\x1b", "\xe2\x82\\x1B"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarno

/*
 * Checks that FixedText cuts what its caller's array cannot hold and pads hex numbers to the width
 * asked for.
 */
#include <gtest/gtest.h>

#include <array>

#include "views/fixed_text.h"

namespace tarno::test {
namespace {

TEST(FixedText, DropsWhatDoesNotFitAndStaysTerminated) {
    std::array<char, 5> buffer;
    buffer.fill('*');
    FixedText text(buffer);
    text.append("RCAP2H");
    EXPECT_EQ(text.view(), "RCAP");
    // Five chars hold four letters and the end mark.
    EXPECT_EQ(buffer[4], '\0');
}

TEST(FixedText, HexDigitsAreUpperCaseWithLeadingZeros) {
    std::array<char, 8> buffer;
    FixedText text(buffer);
    text.appendHex(0x0AF, 4);
    text.appendHex(0xB, 2);
    EXPECT_EQ(text.view(), "00AF0B");
}

}  // namespace
}  // namespace tarno::test

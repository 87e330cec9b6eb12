/*
 * Checks hexDigitValue on the sixteen digits in both cases and on codes that must give 16 or more.
 */
#include "io/hex_digits.h"

#include <gtest/gtest.h>

namespace tarno {
namespace {

TEST(HexDigitValue, DigitsOfBothCases) {
    const char* digits = "0123456789ABCDEF";
    const char* lower = "0123456789abcdef";
    for (unsigned i = 0; i < 16; ++i) {
        EXPECT_EQ(hexDigitValue(digits[i]), i);
        EXPECT_EQ(hexDigitValue(lower[i]), i);
    }
}

TEST(HexDigitValue, AnythingElseFailsTheBelowSixteenTest) {
    // 0x130 would pass for '0' if cut to eight bits.
    for (int c : std::initializer_list<int>{'/', ':', '@', 'G', '`', 'g', ' ', 0, 0x1A, 0xFF, -1, 0x130}) {
        EXPECT_GE(hexDigitValue(c), 16u) << c;
    }
}

}  // namespace
}  // namespace tarno

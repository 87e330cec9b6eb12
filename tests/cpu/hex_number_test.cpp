// The one reader of hexadecimal numbers typed by the user, and its digits.
#include "cpu/hex_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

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
    for (int c : std::initializer_list<int>{'/', ':', '@', 'G', '`', 'g', ' ', 0, 0x1A, 0xFF, -1, 0x130}) {
        EXPECT_GE(hexDigitValue(c), 16u) << c;
    }
}

struct HexCase {
    std::string_view text;
    uint32_t maximum;
    std::optional<uint32_t> value;
};

TEST(ParseHexNumber, OneRuleForEveryMaximum) {
    constexpr HexCase cases[] = {
        // Digits of either case, with 0x or 0X or without.
        {"30", 0xFF, 0x30}, {"0x30", 0xFF, 0x30}, {"0X30", 0xFF, 0x30}, {"fe", 0xFF, 0xFE}, {"0xFe", 0xFF, 0xFE},
        {"0", 0xFF, 0}, {"0x0", 0xFF, 0}, {"00", 0xFF, 0},
        // The maximum itself, and one past it, at each width.
        {"FF", 0xFF, 0xFF}, {"100", 0xFF, std::nullopt}, {"0x100", 0xFF, std::nullopt},
        {"FFFF", 0xFFFF, 0xFFFF}, {"10000", 0xFFFF, std::nullopt},
        {"10000", 0x10000, 0x10000}, {"10001", 0x10000, std::nullopt},
        {"FFFFFFFF", 0xFFFFFFFF, 0xFFFFFFFF}, {"100000000", 0xFFFFFFFF, std::nullopt},
        {"0x7F", 0x7F, 0x7F}, {"80", 0x7F, std::nullopt},
        // Leading zeros: a byte in four digits, an address in the map's eight.
        {"0030", 0xFF, 0x30}, {"0x0030", 0xFF, 0x30}, {"00001234", 0xFFFF, 0x1234}, {"0x00001234", 0xFFFF, 0x1234},
        {"000000000000FF", 0xFF, 0xFF}, {"0000000100", 0xFF, std::nullopt},
        // No number.
        {"", 0xFFFF, std::nullopt}, {"0x", 0xFFFF, std::nullopt}, {"0X", 0xFF, std::nullopt},
        {"x30", 0xFF, std::nullopt}, {"0x0x30", 0xFF, std::nullopt}, {"30h", 0xFF, std::nullopt},
        {"G", 0xFF, std::nullopt}, {"-1", 0xFFFF, std::nullopt}, {"+1", 0xFFFF, std::nullopt},
        {" 30", 0xFF, std::nullopt}, {"30 ", 0xFF, std::nullopt}, {"3 0", 0xFF, std::nullopt},
        {"1,2", 0xFFFF, std::nullopt},
    };
    for (const HexCase& c : cases) {
        EXPECT_EQ(parseHexNumber(c.text, c.maximum), c.value) << '"' << c.text << "\" up to " << std::hex << c.maximum;
    }
}

}  // namespace
}  // namespace tarno

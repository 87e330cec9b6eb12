/*
 * Holds the arithmetic helpers to fixed results and checks CY, AC and OV alongside the bytes.
 * Addition and subtraction go through a table of edge cases, then through every operand pair and
 * carry, with the expected values recomputed in wider integers. Decimal adjust has its own table,
 * and multiply and divide overwrite one pair of variables in turn. Each case sets its own starting
 * flags, so none leans on the one before.
 */
#include <gtest/gtest.h>

#include "cpu/alu.h"
#include "machine_image.h"

namespace tarno::test {
namespace {

enum class Op { Add, Subb };

struct FlagRow {
    Op op;
    uint8_t a, source;
    bool carryIn;
    uint8_t result;
    bool cy, ac, ov;
};

// The carry in counts toward the flags: 00 + 0F + 1 gives 10 with AC set. 7F + 01 gives 80 with AC
// and OV but no CY, as 128 fits a byte but not a signed one.
constexpr FlagRow flagRows[] = {
    {Op::Add, 0x80, 0x80, false, 0x00, true, false, true},
    {Op::Add, 0x00, 0x0F, true, 0x10, false, true, false},
    {Op::Add, 0x7F, 0x01, false, 0x80, false, true, true},
    {Op::Add, 0xFF, 0x01, false, 0x00, true, true, false},
    {Op::Add, 0xFF, 0xFF, true, 0xFF, true, true, false},
    {Op::Add, 0x40, 0x40, false, 0x80, false, false, true},
    {Op::Add, 0x08, 0x08, false, 0x10, false, true, false},
    {Op::Add, 0x12, 0x34, false, 0x46, false, false, false},
    {Op::Subb, 0x00, 0x01, false, 0xFF, true, true, false},
    {Op::Subb, 0x80, 0x01, false, 0x7F, false, true, true},
    {Op::Subb, 0x10, 0x00, true, 0x0F, false, true, false},
    {Op::Subb, 0x00, 0x00, true, 0xFF, true, true, false},
    {Op::Subb, 0x7F, 0xFF, false, 0x80, true, false, true},
    {Op::Subb, 0x50, 0x20, false, 0x30, false, false, false},
    {Op::Subb, 0x50, 0x50, true, 0xFF, true, true, false},
};

TEST(AluFlags, Table) {
    for (const FlagRow& row : flagRows) {
        // Each flag starts as the opposite of what the row expects, so a helper that leaves one
        // untouched fails.
        ArithmeticFlags flags{!row.cy, !row.ac, !row.ov};
        const uint8_t result = row.op == Op::Add ? addWithCarry(flags, row.a, row.source, row.carryIn)
                                                 : subtractWithBorrow(flags, row.a, row.source, row.carryIn);
        SCOPED_TRACE((row.op == Op::Add ? "add " : "subb ") + hex(row.a, 2) + "," + hex(row.source, 2) +
                     (row.carryIn ? " with carry" : ""));
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(flags.cy, row.cy);
        EXPECT_EQ(flags.ac, row.ac);
        EXPECT_EQ(flags.ov, row.ov);
    }
}

// Every operand pair against the flag definitions in their plain arithmetic form.
TEST(AluFlags, AllOperandsAgainstTheDefinitions) {
    // The counters are wider than a byte so that they can pass FF and end the loops.
    for (unsigned a = 0; a < 256; ++a) {
        for (unsigned s = 0; s < 256; ++s) {
            for (unsigned c = 0; c < 2; ++c) {
                ArithmeticFlags add{};
                const uint8_t sum = addWithCarry(add, static_cast<uint8_t>(a), static_cast<uint8_t>(s), c != 0);
                const int signedSum = static_cast<int8_t>(a) + static_cast<int8_t>(s) + static_cast<int>(c);
                ASSERT_EQ(sum, (a + s + c) & 0xFF);
                ASSERT_EQ(add.cy, a + s + c > 0xFF);
                ASSERT_EQ(add.ac, (a & 0x0F) + (s & 0x0F) + c > 0x0F);
                ASSERT_EQ(add.ov, signedSum < -128 || signedSum > 127) << a << " " << s << " " << c;

                ArithmeticFlags sub{};
                const uint8_t difference =
                    subtractWithBorrow(sub, static_cast<uint8_t>(a), static_cast<uint8_t>(s), c != 0);
                const int signedDifference = static_cast<int8_t>(a) - static_cast<int8_t>(s) - static_cast<int>(c);
                ASSERT_EQ(difference, (a - s - c) & 0xFF);
                // s + c keeps its ninth bit: FF - FF - 1 compares FF with 100 and so borrows.
                ASSERT_EQ(sub.cy, a < s + c);
                ASSERT_EQ(sub.ac, (a & 0x0F) < (s & 0x0F) + c);
                ASSERT_EQ(sub.ov, signedDifference < -128 || signedDifference > 127) << a << " " << s << " " << c;
            }
        }
    }
}

struct DecimalRow {
    uint8_t a;
    bool ac, cy;
    uint8_t result;
    bool cyAfter;
};

// Take 9A: the low digit is over 9, so adding 06 makes A0; the high digit is then over 9, so
// adding 60 makes 100, which leaves 00 with CY set.
constexpr DecimalRow decimalRows[] = {
    {0x3C, false, false, 0x42, false},  // 15 + 27
    {0x9A, false, false, 0x00, true},
    {0x10, true, false, 0x16, false},   // 09 + 07
    {0x12, false, true, 0x72, true},    // CY stays set
    {0x99, false, false, 0x99, false},
    {0xA0, false, false, 0x00, true},
    {0xFA, false, false, 0x60, true},   // the low adjustment alone carries out
    {0x0A, false, false, 0x10, false},
    {0x9F, true, false, 0x05, true},
};

TEST(DecimalAdjust, Table) {
    for (const DecimalRow& row : decimalRows) {
        // CY comes first here, though the row lists AC first.
        ArithmeticFlags flags{row.cy, row.ac, true};
        EXPECT_EQ(decimalAdjust(flags, row.a), row.result) << hex(row.a, 2);
        EXPECT_EQ(flags.cy, row.cyAfter) << hex(row.a, 2);
        EXPECT_EQ(flags.ac, row.ac) << "AC keeps its value";
        EXPECT_TRUE(flags.ov) << "OV keeps its value";
    }
}

TEST(MultiplyDivide, FlagsAndResults) {
    // 50 x A0 is 3200: the low byte goes to A, the high byte to B, and OV reports a product above
    // FF.
    ArithmeticFlags flags{true, true, false};
    uint8_t a = 0x50, b = 0xA0;
    multiply(flags, a, b);
    EXPECT_EQ(a, 0x00);
    EXPECT_EQ(b, 0x32);
    EXPECT_FALSE(flags.cy);
    EXPECT_TRUE(flags.ov);
    EXPECT_TRUE(flags.ac);

    // 251 / 18 is 13 remainder 17: quotient 0D in A, remainder 11 in B.
    a = 0xFB;
    b = 0x12;
    flags = {true, true, true};
    divide(flags, a, b);
    EXPECT_EQ(a, 0x0D);
    EXPECT_EQ(b, 0x11);
    EXPECT_FALSE(flags.cy);
    EXPECT_FALSE(flags.ov);
    EXPECT_TRUE(flags.ac);

    // A zero divisor leaves both bytes as they were and shows in OV, which starts clear here.
    a = 0xFB;
    b = 0x00;
    flags = {true, false, false};
    divide(flags, a, b);
    EXPECT_EQ(a, 0xFB);
    EXPECT_EQ(b, 0x00);
    EXPECT_FALSE(flags.cy);
    EXPECT_TRUE(flags.ov);
}

}  // namespace
}  // namespace tarno::test

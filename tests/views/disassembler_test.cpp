/*
 * Tests the disassembler from two sides. A table of chosen instructions goes row by row through
 * expectDisassembly, which compares the whole text and the length. A sweep over all 256 opcodes
 * with changing operand bytes then compares only the shape of the text with the opcode table's
 * pattern and length. The table pins exact wording, the sweep finds operand values that overrun
 * the buffer or shift the columns.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string_view>

#include "cpu/opcode_table.h"
#include "disassembly_rows.h"
#include "views/disassembler.h"

namespace tarno::test {
namespace {

// Branch targets count from the address after the instruction: JBC at 0100 is three bytes long, so
// FD (-3) leads from 0103 back to 0100. ACALL and AJMP keep the upper five bits of that next
// address: at 07FE it is 0800, so 31 00 calls 0900. In 85 the source byte comes first, so 85 90 80
// reads P1 and writes P0.
constexpr DisassemblyRow edgeCases[] = {
    {0x0100, "85 90 80", "MOV   P0,P1", 3},
    {0x0100, "75 89 20", "MOV   TMOD,#20", 3},
    {0x0100, "90 12 34", "MOV   DPTR,#1234", 3},
    {0x0100, "02 12 34", "LJMP  1234", 3},
    {0x0100, "D2 8C", "SETB  TCON.4", 2},
    {0x0100, "C2 07", "CLR   20.7", 2},
    {0x0100, "B2 E7", "CPL   A.7", 2},
    {0x0100, "D2 C3", "SETB  C0.3", 2},
    {0x0100, "B0 99", "ANL   C,/SCON.1", 2},
    {0x0100, "E5 F0", "MOV   A,B", 2},
    {0x0100, "E5 E0", "MOV   A,A", 2},
    {0x0100, "E5 30", "MOV   A,30", 2},
    {0x0100, "E5 C0", "MOV   A,C0", 2},
    {0x0100, "E6", "MOV   A,[R0]", 1},
    {0x0100, "F2", "MOVX  [R0],A", 1},
    {0x0100, "E0", "MOVX  A,[DPTR]", 1},
    {0x0100, "73", "JMP   [A+DPTR]", 1},
    {0x0100, "83", "MOVC  A,[A+PC]", 1},
    {0x0100, "B6 05 10", "CJNE  [R0],#05,0113", 3},
    {0x0100, "10 CF FD", "JBC   T2CON.7,0100", 3},
    {0x0100, "D5 40 FD", "DJNZ  40,0100", 3},
    {0x0100, "80 FE", "SJMP  0100", 2},
    {0xFFFE, "80 00", "SJMP  0000", 2},
    {0x0800, "11 23", "ACALL 0823", 2},
    {0x07FE, "31 00", "ACALL 0900", 2},
    {0x0100, "A5", "?ILLEGAL", 1},
    {0x0100, "22", "RET", 1},
    {0x0100, "D4", "DA    A", 1},
    {0x0100, "84", "DIV   AB", 1},
    {0x0100, "85 CA CB", "MOV   RCAP2H,RCAP2L", 3},
    // An instruction at FFFF takes its operand bytes from 0000 and 0001.
    {0xFFFF, "85 E0 F0", "MOV   B,A", 3},
    {0xFFFF, "80 FE", "SJMP  FFFF", 2},
    {0xFFFF, "E1 34", "AJMP  0734", 2},
    // Bit addresses at the ends of the bit area and of the SFR bits.
    {0x0100, "A2 7F", "MOV   C,2F.7", 2},
    {0x0100, "92 80", "MOV   P0.0,C", 2},
    {0x0100, "B2 FF", "CPL   F8.7", 2},
    // Relative targets at the ends of their range.
    {0x0100, "80 7F", "SJMP  0181", 2},
    {0x0100, "80 80", "SJMP  0082", 2},
    {0x0010, "D8 80", "DJNZ  R0,FF92", 2},
};

TEST(Disassembler, EdgeCases) {
    for (const DisassemblyRow& row : edgeCases) expectDisassembly(row);
}

// Whatever the operand bytes, the text fits its buffer with its end mark, the
// mnemonic field is six columns wide, and the length is the opcode table's.
TEST(Disassembler, EveryOperandByteFitsAndKeepsTheTablesLength) {
    auto program = std::make_unique<MemoryBlock>();
    for (unsigned opcode = 0; opcode < 256; ++opcode) {
        for (unsigned value = 0; value < 256; ++value) {
            // Each value is tried as first and as second operand byte. The fixed partners CA and
            // CB are RCAP2L and RCAP2H, six-letter names that make the text long.
            for (const auto& [first, second] : {std::pair{value, 0xCBu}, std::pair{0xCAu, value}}) {
                (*program)[0x2000] = static_cast<uint8_t>(opcode);
                (*program)[0x2001] = static_cast<uint8_t>(first);
                (*program)[0x2002] = static_cast<uint8_t>(second);
                // Filled with stars so that an end mark found below must have been written by
                // disassemble.
                DisassemblyText text;
                text.fill('*');
                const uint8_t length = disassemble(*program, 0x2000, text);
                ASSERT_NE(std::memchr(text.data(), '\0', text.size()), nullptr) << "opcode " << opcode;
                const std::string_view shown = disassemblyView(text);
                ASSERT_EQ(length, opcodeFacts(static_cast<uint8_t>(opcode)).length) << shown;
                const std::string_view pattern = opcodeFacts(static_cast<uint8_t>(opcode)).pattern;
                // The longest text is MOV   RCAP2H,RCAP2L: six columns of mnemonic, then 6 + 1 + 6
                // characters, 19 in all.
                ASSERT_LE(shown.size(), 19u) << shown;
                EXPECT_TRUE(shown.starts_with(patternMnemonic(pattern))) << shown;
                if (!patternOperands(pattern).empty()) {
                    // Must stop the test here, since the next line indexes column 5.
                    ASSERT_GT(shown.size(), 6u) << shown;
                    EXPECT_EQ(shown[5], ' ') << shown;
                    EXPECT_EQ(shown.find(' ', 6), std::string_view::npos) << shown << ": operands from column 6 on";
                }
            }
        }
    }
}

}  // namespace
}  // namespace tarno::test

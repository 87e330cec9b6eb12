/*
 * Draws the register window and the memory window on the fixture's console and reads their rows
 * back as text. A test sets registers, RAM or the window's start, builds a view, draws, and
 * compares rows with their blanks, so a shifted column fails as well as a wrong value. The
 * register tests cover the bracketed bytes that registers point at, the PSW flags and the register
 * banks. The memory tests cover the row layout and the wrap at 256 bytes.
 */
#include "views/register_windows.h"

#include <gtest/gtest.h>

#include "view_fixture.h"

namespace tarno::test {
namespace {

using RegisterWindow = ViewTest;

// Every row is 14 characters wide, and rows 0 and 15 are blank margins. SP is the one register
// that is not zero after reset.
TEST_F(RegisterWindow, AfterResetShowsEveryRowWithItsFixedLength) {
    ViewContext v = view();
    drawRegisterWindows(v);
    const char* const rows[] = {
        "              ", "A   :00       ", "B   :00       ", "DPTR:0000 [00]", "SP  :07   [00]",
        "PSW :00 ---0--", "PC  :0000     ", "R0  :00   [00]", "R1  :00   [00]", "R2  :00       ",
        "R3  :00       ", "R4  :00       ", "R5  :00       ", "R6  :00       ", "R7  :00       ",
        "              ",
    };
    for (int r = 0; r < 16; ++r) EXPECT_EQ(registerRow(r), rows[r]) << "row " << r;
}

TEST_F(RegisterWindow, RegistersAndTheBytesTheyPointAt) {
    // PSW 00 selects bank 0, so R0, R1 and R7 are the internal RAM bytes 0, 1 and 7 set below. SP
    // and R7 meet at byte 7, which is why 77 shows in both rows.
    machine.cpu = CpuState{.a = 0x3F, .b = 0xA0, .psw = 0x00, .sp = 0x07, .dptr = 0x1234, .pc = 0xFEDC};
    (*machine.external)[0x1234] = 0x5A;
    (*machine.program)[0x1234] = 0x99;  // the data memory is asked, not this
    machine.iram[0] = 0x40;             // R0 points at 40
    machine.iram[1] = 0xC0;             // R1 at C0, in the upper 128 bytes
    machine.iram[7] = 0x77;             // R7 of bank 0, and what SP=07 points at
    machine.iram[0x40] = 0x11;
    machine.iram[0xC0] = 0x22;
    ViewContext v = view();
    drawRegisterWindow(v);
    EXPECT_EQ(registerRow(1), "A   :3F       ");
    EXPECT_EQ(registerRow(2), "B   :A0       ");
    EXPECT_EQ(registerRow(3), "DPTR:1234 [5A]");
    EXPECT_EQ(registerRow(4), "SP  :07   [77]");
    EXPECT_EQ(registerRow(6), "PC  :FEDC     ");
    EXPECT_EQ(registerRow(7), "R0  :40   [11]");
    EXPECT_EQ(registerRow(8), "R1  :C0   [22]");
    EXPECT_EQ(registerRow(14), "R7  :77       ");
}

// The counterpart of the test above, where 1234 holds different bytes in the two memories and the
// bracket shows the external one.
TEST_F(RegisterWindow, DptrBracketIsProgramMemoryOnlyWhenTheMemoriesOverlap) {
    Machine overlapped(true);
    resetProcessor(overlapped);
    overlapped.cpu.dptr = 0x0100;
    (*overlapped.program)[0x0100] = 0xE5;
    // Put together by hand because the view must refer to this machine and not to the fixture's.
    ViewContext v{console, overlapped, *styles, windows, positions, breakpoints};
    drawRegisterWindow(v);
    EXPECT_EQ(registerRow(3), "DPTR:0100 [E5]");
}

struct PswCase {
    const char* name;
    uint8_t psw;
    const char* row;
    // GoogleTest finds this by argument lookup and prints the case by its name.
    friend void PrintTo(const PswCase& c, std::ostream* os) { *os << c.name; }
};

class PswFlags : public ViewTest, public ::testing::WithParamInterface<PswCase> {};

// After the hex value come C, A, F, the bank as a digit, O and P, with a dash for a clear flag. D9
// is 1101 1001: carry, auxiliary carry, bank 3 and parity, so CA-3-P. Bit 1 has no character of
// its own: 02 changes only the hex value.
TEST_P(PswFlags, ShowSixCharactersAndNotBitOne) {
    machine.cpu.psw = GetParam().psw;
    ViewContext v = view();
    drawRegisterWindow(v);
    EXPECT_EQ(registerRow(5), GetParam().row);
}

INSTANTIATE_TEST_SUITE_P(RegisterWindow, PswFlags,
                         ::testing::Values(PswCase{"Clear", 0x00, "PSW :00 ---0--"},
                                           PswCase{"CarryAuxBank3Parity", 0xD9, "PSW :D9 CA-3-P"},
                                           PswCase{"UserFlagF0", 0x20, "PSW :20 --F0--"},
                                           PswCase{"Overflow", 0x04, "PSW :04 ---0O-"},
                                           PswCase{"BitOneOnly", 0x02, "PSW :02 ---0--"},
                                           PswCase{"Bank1", 0x08, "PSW :08 ---1--"},
                                           PswCase{"Bank2", 0x10, "PSW :10 ---2--"},
                                           PswCase{"AllSet", 0xFF, "PSW :FF CAF3OP"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegisterWindow, RegistersFollowTheBankThatPswSelects) {
    for (unsigned i = 0; i < 0x20; ++i) machine.iram[i] = static_cast<uint8_t>(0xA0 + i);
    // The bank number sits in bits 3 and 4 of PSW, so with the other bits clear the value is also
    // the RAM address of that bank's R0. For 18, R2 is byte 1A, which holds BA.
    for (uint8_t bank : {0x00, 0x08, 0x10, 0x18}) {
        machine.cpu.psw = bank;
        ViewContext v = view();
        drawRegisterWindow(v);
        for (unsigned n = 0; n < 8; ++n) {
            const std::string value = format("%02x", machine.iram[bank + n]);
            // Only the first seven characters are compared, because R0 and R1 have a bracket after
            // them.
            EXPECT_EQ(registerRow(7 + static_cast<int>(n)).substr(0, 7), format("R%u  :", n) + value)
                << "bank " << bank / 8 << " R" << n;
        }
    }
}

TEST_F(RegisterWindow, NothingIsDrawnOutsideTheWindow) {
    machine.cpu = CpuState{.a = 0xFF, .b = 0xFF, .psw = 0xFF, .sp = 0xFF, .dptr = 0xFFFF, .pc = 0xFFFF};
    ViewContext v = view();
    // Both neighbours must be read before the draw to have something to compare with.
    const std::string codeBefore = shown(0, 5, 43);
    const std::string memoryBefore = shown(59, 5, 21);
    drawRegisterWindow(v);
    EXPECT_EQ(shown(0, 5, 43), codeBefore);
    EXPECT_EQ(shown(59, 5, 21), memoryBefore);
    EXPECT_EQ(shown(43, 5, 1), shown(43, 4, 1)) << "the left border was overwritten";
}

using MemoryWindow = ViewTest;

TEST_F(MemoryWindow, SixteenRowsOfFourFromTheStart) {
    // Each byte holds its own address, so a row's values can be checked against its label.
    for (unsigned i = 0; i < 256; ++i) machine.iram[i] = static_cast<uint8_t>(i);
    positions.memoryWindowStart = 0x0020;
    ViewContext v = view();
    drawMemoryWindow(v);
    EXPECT_EQ(memoryRow(0), "0020 : 20 21 22 23 ");
    EXPECT_EQ(memoryRow(15), "005C : 5C 5D 5E 5F ");
}

struct MemoryStartCase {
    const char* name;
    uint16_t start;
    const char* firstRow;
    const char* fifthRow;
    const char* lastRow;
    friend void PrintTo(const MemoryStartCase& c, std::ostream* os) { *os << c.name; }
};

class MemoryWindowStarts : public ViewTest, public ::testing::WithParamInterface<MemoryStartCase> {};

// Rows 0, 4 and 15 begin 00, 10 and 3C hex after the start, and only the low byte of the sum
// counts. From FFFC that gives FC, 0C and 38.
TEST_P(MemoryWindowStarts, WrapWithinInternalRam) {
    for (unsigned i = 0; i < 256; ++i) machine.iram[i] = static_cast<uint8_t>(i);
    positions.memoryWindowStart = GetParam().start;
    ViewContext v = view();
    drawMemoryWindow(v);
    EXPECT_EQ(memoryRow(0), GetParam().firstRow);
    EXPECT_EQ(memoryRow(4), GetParam().fifthRow);
    EXPECT_EQ(memoryRow(15), GetParam().lastRow);
}

// From F0 the wrap falls between two rows, from FE inside the first row, which reads FE FF 00 01.
INSTANTIATE_TEST_SUITE_P(
    MemoryWindow, MemoryWindowStarts,
    ::testing::Values(
        MemoryStartCase{"Start", 0x0000, "0000 : 00 01 02 03 ", "0010 : 10 11 12 13 ", "003C : 3C 3D 3E 3F "},
        MemoryStartCase{"UpFromStart", 0xFFFC, "00FC : FC FD FE FF ", "000C : 0C 0D 0E 0F ",
                        "0038 : 38 39 3A 3B "},
        MemoryStartCase{"NearTheTop", 0x00F0, "00F0 : F0 F1 F2 F3 ", "0000 : 00 01 02 03 ",
                        "002C : 2C 2D 2E 2F "},
        MemoryStartCase{"FourPagesOn", 0x0100, "0000 : 00 01 02 03 ", "0010 : 10 11 12 13 ",
                        "003C : 3C 3D 3E 3F "},
        MemoryStartCase{"OddStart", 0x00FE, "00FE : FE FF 00 01 ", "000E : 0E 0F 10 11 ",
                        "003A : 3A 3B 3C 3D "}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarno::test

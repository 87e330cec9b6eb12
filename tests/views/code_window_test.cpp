/*
 * Draws the code window from bytes placed in program memory and reads the text and colours back
 * from the screen. A test sets memory, the PC, the window start or breakpoints in the fixture's
 * shared state, calls `draw` or `follow`, and then checks the cells. Drawing leaves the window
 * start alone, while following may move it to the PC. Memory that no test writes reads as 00, a
 * one-byte NOP, which makes line addresses easy to count.
 */
#include "views/code_window.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "view_fixture.h"

namespace tarno::test {
namespace {

class CodeWindow : public ViewTest {
protected:
    // The 16-bit address wraps, so bytes put past FFFF go on at 0000.
    void put(uint16_t address, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) (*machine.program)[address++] = b;
    }
    void draw() {
        ViewContext v = view();
        drawCodeWindow(v);
    }
    // Tests read the screen straight after this call, with no `draw` between: `followPc` has to
    // paint the window as well as choose its start.
    void follow() {
        ViewContext v = view();
        followPc(v);
    }
    // Which of the 16 lines is drawn reversed; -1 for none.
    int highlightedLine() {
        // Samples the first column of each line, at row 1 + line. The remainder by 0x100 drops the
        // option bits in the attribute's high byte, leaving the colours that a cell is compared
        // by. The expected value comes from the colour styles, so this doesn't suit a test that
        // switches to monochrome.
        int found = -1;
        for (int line = 0; line < codeWindowLines; ++line) {
            if (attributeAt(1, 1 + line) == reverseAttribute(colourStyles[WindowRole::Code]) % 0x100) {
                EXPECT_EQ(found, -1) << "two lines highlighted";
                found = line;
            }
        }
        return found;
    }
    std::string lineAddress(int line) { return codeLine(line).substr(0, 4); }
};

// The 41 columns of a line: address, three byte slots, three spaces, the
// text padded to 24, the mark.
std::string expectedLine(const char* address, const char* bytes, const char* text, char mark = ' ') {
    // Four address digits and three slots of three columns make 13; three spaces bring the text to
    // column 16, its 24 columns end at 40, and the mark is the 41st. For E6 at 0103 the first part
    // is 7 characters, padded with 6.
    std::string line = std::string(address) + bytes;
    line.resize(13, ' ');
    line += "   ";
    line += text;
    line.resize(40, ' ');
    return line + mark;
}

TEST_F(CodeWindow, LinesHaveTheirFixedColumns) {
    // Covers lengths one to three, an illegal opcode and 8052 names. The SJMP at 0104 ends at
    // 0106, and its offset FE is -2, so it targets itself. Opcode 85 stores the source before the
    // destination, so CA, CB is shown as RCAP2H,RCAP2L.
    put(0x0100, {0x75, 0x89, 0x20, 0xE6, 0x80, 0xFE, 0xA5, 0x85, 0xCA, 0xCB});
    positions.codeWindowStart = 0x0100;
    draw();
    EXPECT_EQ(codeLine(0), expectedLine("0100", " 75 89 20", "MOV   TMOD,#20"));
    EXPECT_EQ(codeLine(1), expectedLine("0103", " E6", "MOV   A,[R0]"));
    EXPECT_EQ(codeLine(2), expectedLine("0104", " 80 FE", "SJMP  0104"));
    EXPECT_EQ(codeLine(3), expectedLine("0106", " A5", "?ILLEGAL"));
    EXPECT_EQ(codeLine(4), expectedLine("0107", " 85 CA CB", "MOV   RCAP2H,RCAP2L"));
    EXPECT_EQ(codeLine(5), expectedLine("010A", " 00", "NOP"));
    EXPECT_EQ(codeLine(15), expectedLine("0114", " 00", "NOP"));
    EXPECT_EQ(positions.codeWindowLast, 0x0114);
    EXPECT_EQ(positions.codeWindowStart, 0x0100) << "drawing moved the start";
}

TEST_F(CodeWindow, ThePcLineIsReversedFromAddressToMark) {
    machine.cpu.pc = 0x0002;
    draw();
    const uint8_t normal = colourStyles[WindowRole::Code] & 0xFF;
    EXPECT_EQ(normal, 0x17);
    for (int x = 1; x <= 41; ++x) {
        EXPECT_EQ(attributeAt(x, 3), 0x71) << "column " << x;
        EXPECT_EQ(attributeAt(x, 2), normal) << "column " << x;
    }
    EXPECT_EQ(highlightedLine(), 2);
}

TEST_F(CodeWindow, MonochromeHighlightIsSeventy) {
    styles = &monochromeStyles;
    machine.cpu.pc = 0x0000;
    draw();
    EXPECT_EQ(attributeAt(1, 1), 0x70);
    EXPECT_EQ(attributeAt(1, 2), 0x07);
}

TEST_F(CodeWindow, NoLineIsHighlightedWhenThePcIsNotShown) {
    machine.cpu.pc = 0x4000;
    positions.codeWindowStart = 0x0000;
    draw();
    EXPECT_EQ(highlightedLine(), -1);
}

TEST_F(CodeWindow, LinesGoOnPastFFFFAtTheStart) {
    // The LJMP has its opcode at FFFF and its operands at 0000 and 0001, so the next line starts
    // at 0002.
    put(0xFFFF, {0x02});
    put(0x0000, {0x12, 0x34, 0xE4});
    positions.codeWindowStart = 0xFFFE;
    draw();
    EXPECT_EQ(codeLine(0), expectedLine("FFFE", " 00", "NOP"));
    EXPECT_EQ(codeLine(1), expectedLine("FFFF", " 02 12 34", "LJMP  1234"));
    EXPECT_EQ(codeLine(2), expectedLine("0002", " E4", "CLR   A"));
}

TEST_F(CodeWindow, BreakpointsAreMarkedOnTheirLinesAnd0000OnlyWhenSet) {
    // All lines here are NOPs from 0000, so line n shows address n.
    addBreakpoint(breakpoints, 0x0003);
    addBreakpoint(breakpoints, 0x0005);
    draw();
    EXPECT_EQ(codeLine(0).back(), ' ') << "a free slot shown as a breakpoint at 0000";
    EXPECT_EQ(codeLine(3).back(), '*');
    EXPECT_EQ(codeLine(4).back(), ' ');
    EXPECT_EQ(codeLine(5).back(), '*');
    addBreakpoint(breakpoints, 0x0000);
    draw();
    EXPECT_EQ(codeLine(0).back(), '*');
}

struct FollowCase {
    const char* name;
    uint16_t start;
    uint16_t pc;
    uint16_t startAfter;
    int highlighted;
    // GoogleTest finds this by argument lookup and prints the case name for a parameter.
    friend void PrintTo(const FollowCase& c, std::ostream* os) { *os << c.name; }
};

class FollowPc : public CodeWindow, public ::testing::WithParamInterface<FollowCase> {};

// From 0100: one three-byte instruction, then one-byte NOPs.
TEST_P(FollowPc, KeepsTheStartOnlyWhenThePcIsALineOfThePage) {
    put(0x0100, {0x90, 0x12, 0x34});
    positions.codeWindowStart = GetParam().start;
    machine.cpu.pc = GetParam().pc;
    follow();
    EXPECT_EQ(positions.codeWindowStart, GetParam().startAfter);
    EXPECT_EQ(highlightedLine(), GetParam().highlighted);
}

// When the PC is no line start of the page, it becomes the top line, even one byte before the old
// start or inside a shown instruction.
INSTANTIATE_TEST_SUITE_P(CodeWindow, FollowPc,
                         ::testing::Values(FollowCase{"OnTheFirstLine", 0x0100, 0x0100, 0x0100, 0},
                                           FollowCase{"OnTheThirdLine", 0x0100, 0x0104, 0x0100, 2},
                                           FollowCase{"OnTheLastLine", 0x0100, 0x0111, 0x0100, 15},
                                           FollowCase{"JustPastTheLastLine", 0x0100, 0x0112, 0x0112, 0},
                                           FollowCase{"InsideAShownInstruction", 0x0100, 0x0101, 0x0101, 0},
                                           FollowCase{"BeforeTheStart", 0x0100, 0x00FF, 0x00FF, 0},
                                           FollowCase{"FarAway", 0x0100, 0x8000, 0x8000, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CodeWindow, AStepWithinThePageMovesOnlyTheHighlight) {
    machine.cpu.pc = 0x0002;
    follow();
    EXPECT_EQ(highlightedLine(), 2);
    machine.cpu.pc = 0x0003;
    follow();
    EXPECT_EQ(positions.codeWindowStart, 0x0000);
    EXPECT_EQ(highlightedLine(), 3);
    EXPECT_EQ(attributeAt(1, 3), colourStyles[WindowRole::Code] & 0xFF) << "the old line is still highlighted";
}

TEST_F(CodeWindow, FollowingAcrossFFFFCountsLinesByLength) {
    put(0xFFF8, {0x02, 0x00, 0x00});  // LJMP at FFF8, then NOPs from FFFB
    positions.codeWindowStart = 0xFFF8;
    // The PC is numerically below the start yet on the page, so whether it is shown can't be
    // decided by comparing addresses.
    machine.cpu.pc = 0x0008;          // line 14: the NOPs from FFFB wrap to 0000 on line 6
    follow();
    EXPECT_EQ(positions.codeWindowStart, 0xFFF8);
    EXPECT_EQ(lineAddress(6), "0000");
    EXPECT_EQ(lineAddress(14), "0008");
    EXPECT_EQ(highlightedLine(), 14);
}

// The two low hex digits, the colours, change places and the high byte stays, so reversing twice
// gives the first value back.
TEST(ReverseAttribute, ExchangesTheColoursAndKeepsTheOptions) {
    EXPECT_EQ(reverseAttribute(0xD017), 0xD071);
    EXPECT_EQ(reverseAttribute(0x0007), 0x0070);
    EXPECT_EQ(reverseAttribute(0xB0F1), 0xB01F);
    EXPECT_EQ(reverseAttribute(reverseAttribute(0x1234)), 0x1234);
}

}  // namespace
}  // namespace tarno::test

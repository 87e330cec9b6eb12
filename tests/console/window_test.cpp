/*
 * Checks how the console opens, writes to, clips and closes text windows, by reading back single
 * cells, the window's record, the screen cursor and the terminal's bell count. A style word holds
 * the window options in its high byte and the colour attribute in its low byte. Positions given to
 * openWindow are screen columns and rows of the outer rectangle, while the record and gotoXY work
 * with the interior, which a border makes one cell smaller on each side. Output without a handle
 * goes to the active window, and closing that one makes the window below it active again.
 */
#include <gtest/gtest.h>

#include "console_fixture.h"
#include "support/case_names.h"

namespace tarno {
namespace {

using test::ConsoleTest;

// One border kind: its bits in the options byte, then the expected codes for the four corners, the
// horizontal line and the vertical line.
struct BorderCase {
    const char* name;
    uint8_t options;
    uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};

void PrintTo(const BorderCase& c, std::ostream* os) { *os << c.name; }

class BorderKinds : public ConsoleTest, public ::testing::WithParamInterface<BorderCase> {};

TEST_P(BorderKinds, DrawTheOuterRingWithTheirLineCodes) {
    const BorderCase& c = GetParam();
    fillPattern();
    // For the Double case this gives 0x201E: options 0x20, attribute 0x1E.
    const WindowStyle style = static_cast<WindowStyle>((c.options << 8) | 0x1E);
    // The outer rectangle covers columns 10 to 15 and rows 5 to 8, which leaves columns 11 to 14
    // and rows 6 to 7 inside.
    const WindowHandle w = console.openWindow(10, 5, 6, 4, style);
    EXPECT_EQ(cell(10, 5), (Cell{c.topLeft, 0x1E}));
    EXPECT_EQ(cell(15, 5), (Cell{c.topRight, 0x1E}));
    EXPECT_EQ(cell(10, 8), (Cell{c.bottomLeft, 0x1E}));
    EXPECT_EQ(cell(15, 8), (Cell{c.bottomRight, 0x1E}));
    for (int x = 11; x < 15; ++x) {
        EXPECT_EQ(cell(x, 5), (Cell{c.horizontal, 0x1E})) << x;
        EXPECT_EQ(cell(x, 8), (Cell{c.horizontal, 0x1E})) << x;
    }
    for (int y = 6; y < 8; ++y) {
        EXPECT_EQ(cell(10, y), (Cell{c.vertical, 0x1E})) << y;
        EXPECT_EQ(cell(15, y), (Cell{c.vertical, 0x1E})) << y;
    }
    // The border does not spill outside the rectangle.
    EXPECT_EQ(cell(9, 5).ch, 'a' + (9 + 5) % 26);
    // fillPattern leaves the letter 'a' + (x + y) % 26 in a cell, so here 24 gives 'y'. A border
    // cell drawn one too far would replace it.
    EXPECT_EQ(cell(16, 8).ch, 'a' + (16 + 8) % 26);

    // The record describes the interior: 10 + 1, 5 + 1, 6 - 2 and 4 - 2. Output therefore starts
    // at (11, 6), as the 'Q' below shows.
    const WindowRecord& r = console.record(w);
    EXPECT_EQ(r.left, 11);
    EXPECT_EQ(r.top, 6);
    EXPECT_EQ(r.width, 4);
    EXPECT_EQ(r.height, 2);
    console.putChar('Q');
    EXPECT_EQ(cell(11, 6), (Cell{'Q', 0x1E}));
}

INSTANTIATE_TEST_SUITE_P(Windows, BorderKinds,
                         ::testing::Values(BorderCase{"Double", 0x20, 0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA},
                                           BorderCase{"Single", 0x40, 0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3},
                                           BorderCase{"DoubleHorizontal", 0x60, 0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleTest, WindowWithoutBorderUsesTheWholeRectangle) {
    fillPattern();
    // Options 0x10 clear on opening and hold no border bits, so the interior equals the rectangle:
    // columns 3 to 7, rows 2 to 3. Column 8 is the first one outside and keeps its letter.
    const WindowHandle w = console.openWindow(3, 2, 5, 2, 0x1007);
    const WindowRecord& r = console.record(w);
    EXPECT_EQ(r.left, 3);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.width, 5);
    EXPECT_EQ(r.height, 2);
    EXPECT_EQ(row(2, 3, 5), "     ");
    EXPECT_EQ(cell(3, 2).attr, 0x07);
    EXPECT_EQ(cell(8, 2).ch, 'a' + (8 + 2) % 26);
}

TEST_F(ConsoleTest, ClearOnOpenBlanksOnlyTheInterior) {
    fillPattern();
    // Options 0x50 are the single border 0x40 plus clear on open 0x10. The 5 x 4 rectangle has a 3
    // x 2 interior, blanked in attribute 0x31.
    console.openWindow(0, 0, 5, 4, 0x5031);
    EXPECT_EQ(row(1, 1, 3), "   ");
    EXPECT_EQ(row(2, 1, 3), "   ");
    EXPECT_EQ(cell(2, 1).attr, 0x31);
}

TEST_F(ConsoleTest, WithoutClearOnOpenTheInteriorKeepsWhatWasThere) {
    fillPattern();
    const Cell before = cell(2, 2);
    // The same window as in the test before, but without the 0x10 bit, so only the border is drawn
    // over the pattern.
    console.openWindow(0, 0, 5, 4, 0x4031);
    EXPECT_EQ(cell(2, 2), before);
}

TEST_F(ConsoleTest, ClearOnCloseBlanksTheInteriorAndLeavesTheBorder) {
    fillPattern();
    // Options 0x48 are the single border plus clear on close, 0x08. Nothing beneath is saved, so
    // the corner is still there after closing.
    const WindowHandle w = console.openWindow(0, 0, 5, 4, 0x4831);
    console.putString("abc");
    console.closeWindow(w);
    EXPECT_EQ(row(1, 1, 3), "   ");
    EXPECT_EQ(cell(1, 1).attr, 0x31);
    EXPECT_EQ(cell(0, 0).ch, 0xDA);
}

TEST_F(ConsoleTest, SaveBeneathRestoresTheScreenOnClose) {
    fillPattern();
    const Screen before = console.screen();
    // Options 0xB8 hold both save beneath, 0x80, and clear on close, 0x08. The saved cells must
    // win over the blanking, or the comparison of the whole screen would fail.
    const WindowHandle w = console.openWindow(20, 3, 30, 10, static_cast<WindowStyle>(0xB867));
    console.putString("some text");
    console.closeWindow(w);
    EXPECT_EQ(console.screen().cells, before.cells);
}

TEST_F(ConsoleTest, WithoutSaveBeneathCloseLeavesTheWindowOnScreen) {
    fillPattern();
    // The 0x80 bit is missing here, so the double border's corner outlives the window.
    const WindowHandle w = console.openWindow(20, 3, 30, 10, 0x3067);
    console.closeWindow(w);
    EXPECT_EQ(cell(20, 3).ch, 0xC9);
}

TEST_F(ConsoleTest, NestedWindowsClosedInOrderRestoreEachLayer) {
    fillPattern();
    const Screen original = console.screen();
    const WindowHandle a = console.openWindow(5, 5, 20, 8, static_cast<WindowStyle>(0xD017));
    console.putString("first");
    // A copy taken after the text is written. Window b overlaps a, so closing b has to bring back
    // a's contents as they were when b opened, not the empty window.
    const Screen withA = console.screen();
    const WindowHandle b = console.openWindow(10, 7, 20, 8, static_cast<WindowStyle>(0xB070));
    console.putString("second");
    // Covers the whole screen, so closing it has to restore both windows below. Each window saves
    // what it finds on opening, which gives the right layers back only when they are closed in
    // reverse order.
    const WindowHandle c = console.openWindow(0, 0, 80, 25, static_cast<WindowStyle>(0xD330));
    EXPECT_EQ(console.activeWindow(), c);

    console.closeWindow(c);
    EXPECT_EQ(console.activeWindow(), b);
    console.closeWindow(b);
    EXPECT_EQ(console.activeWindow(), a);
    EXPECT_EQ(console.screen().cells, withA.cells);
    console.closeWindow(a);
    EXPECT_FALSE(console.activeWindow().valid());
    EXPECT_EQ(console.screen().cells, original.cells);
}

TEST_F(ConsoleTest, ClosingAWindowBelowTheTopRelinksTheOnesAbove) {
    const WindowHandle a = console.openWindow(0, 0, 10, 5, 0x8007);
    const WindowHandle b = console.openWindow(0, 5, 10, 5, 0x8007);
    const WindowHandle c = console.openWindow(0, 10, 10, 5, 0x8007);
    // Closing the middle window leaves c active, but c must now lead to a. If it still led to b,
    // closing c would make a closed window active.
    console.closeWindow(b);
    EXPECT_EQ(console.activeWindow(), c);
    console.closeWindow(c);
    EXPECT_EQ(console.activeWindow(), a);
}

TEST_F(ConsoleTest, ClosedHandlesAreIgnored) {
    fillPattern();
    const WindowHandle a = console.openWindow(0, 0, 10, 5, 0x8007);
    console.closeWindow(a);
    const Screen before = console.screen();
    // From here on the handle is stale. A second close, text, cursor moves and clearing must all
    // leave the cells alone, and record() still answers, with open false, even for a handle that
    // never belonged to a window.
    console.closeWindow(a);
    console.putString("xyz", a);
    console.gotoXY(1, 1, a);
    console.clearToEndOfLine(a);
    EXPECT_EQ(console.screen().cells, before.cells);
    EXPECT_FALSE(console.record(a).open);
    EXPECT_FALSE(console.record(WindowHandle{}).open);
}

TEST_F(ConsoleTest, CloseRestoresTheCursorOfTheMomentOfOpening) {
    console.cursorOff();
    // The position is set directly on the screen, so closing can only bring it back if openWindow
    // remembered it along with the hidden shape.
    console.screen().cursorX = 7;
    console.screen().cursorY = 3;
    const WindowHandle w = console.openWindow(10, 10, 20, 3, static_cast<WindowStyle>(0xF070));
    console.cursorBlock();
    // The border puts the interior's origin at (11, 11), so (4, 0) becomes screen position (15,
    // 11).
    console.gotoXY(4, 0);
    EXPECT_EQ(console.screen().cursorX, 15);
    EXPECT_EQ(console.screen().cursorY, 11);
    console.closeWindow(w);
    EXPECT_EQ(console.screen().cursorShape, CursorShape::Hidden);
    EXPECT_EQ(console.screen().cursorX, 7);
    EXPECT_EQ(console.screen().cursorY, 3);
}

TEST_F(ConsoleTest, CursorShapesAreSetOnTheScreen) {
    console.cursorBlock();
    EXPECT_EQ(console.screen().cursorShape, CursorShape::Block);
    console.cursorLine();
    EXPECT_EQ(console.screen().cursorShape, CursorShape::Line);
    console.cursorOff();
    EXPECT_EQ(console.screen().cursorShape, CursorShape::Hidden);
}

TEST_F(ConsoleTest, MonochromeIsTheTerminalsAnswer) {
    EXPECT_FALSE(console.monochrome());
    // The answer changes after the console has already asked once, so it must not keep the first
    // one.
    terminal.setMonochrome(true);
    EXPECT_TRUE(console.monochrome());
}

// A 4 x 3 interior at (1, 1) with the given options.
WindowHandle smallWindow(Console& console, uint8_t options) {
    // 0x50 adds the single border and clear on open to every call. The interior thus starts blank,
    // and the border lies on columns 0 and 5 and rows 0 and 4.
    return console.openWindow(0, 0, 6, 5, static_cast<WindowStyle>(((options | 0x50) << 8) | 0x07));
}

TEST_F(ConsoleTest, WrapMovesToTheNextRowAtTheRightEdge) {
    const WindowHandle w = smallWindow(console, windowOption::Wrap);
    // "abcd" fills the four columns, then 'e' starts the next row and 'f' leaves the position at
    // column 2 of row 1.
    console.putString("abcdef");
    EXPECT_EQ(row(1, 1, 4), "abcd");
    EXPECT_EQ(row(2, 1, 4), "ef  ");
    EXPECT_EQ(console.record(w).cursorX, 2);
    EXPECT_EQ(console.record(w).cursorY, 1);
}

TEST_F(ConsoleTest, WithoutWrapOutputStaysAtTheRightEdge) {
    const WindowHandle w = smallWindow(console, 0);
    // 'e' and then 'f' overwrite 'd' in the last column, and the row does not change.
    console.putString("abcdef");
    EXPECT_EQ(row(1, 1, 4), "abcf");
    EXPECT_EQ(row(2, 1, 4), "    ");
    EXPECT_EQ(console.record(w).cursorY, 0);
    console.updateCursor();
    EXPECT_EQ(console.screen().cursorX, 4);  // on the last column, not on the border
    // The backspace counts from the last column, 3, so 'X' lands in column 2 and 'f' stays.
    console.putString("\bX");
    EXPECT_EQ(row(1, 1, 4), "abXf");
}

TEST_F(ConsoleTest, ARowWrittenToItsEndAndClearedToTheEndKeepsItsLastCharacter) {
    smallWindow(console, 0);
    console.putString("wxyz");
    // Clearing starts at the output position itself, so after exactly four characters that
    // position must count as past the last column. Otherwise 'z' would be blanked.
    console.clearToEndOfLine();
    EXPECT_EQ(row(1, 1, 4), "wxyz");
    EXPECT_EQ(cell(5, 1).ch, 0xB3);
}

TEST_F(ConsoleTest, ScrollMovesTheInteriorUpPastTheLastRow) {
    const WindowHandle w = smallWindow(console, windowOption::Scroll);
    // The third line feed comes on the last of three rows: the interior moves up, '1' is lost and
    // '4' goes into a fresh blank row.
    console.putString("1\n2\n3\n4");
    EXPECT_EQ(row(1, 1, 4), "2   ");
    EXPECT_EQ(row(2, 1, 4), "3   ");
    EXPECT_EQ(row(3, 1, 4), "4   ");
    EXPECT_EQ(console.record(w).cursorY, 2);
    // The border is not part of the scrolled area.
    EXPECT_EQ(cell(0, 0).ch, 0xDA);
    EXPECT_EQ(cell(1, 4).ch, 0xC4);
}

TEST_F(ConsoleTest, WithoutScrollOutputStaysOnTheLastRow) {
    const WindowHandle w = smallWindow(console, 0);
    // With no scrolling, the third line feed only returns to column 0 of the last row, so '4'
    // overwrites '3'.
    console.putString("1\n2\n3\n4");
    EXPECT_EQ(row(1, 1, 4), "1   ");
    EXPECT_EQ(row(2, 1, 4), "2   ");
    EXPECT_EQ(row(3, 1, 4), "4   ");
    EXPECT_EQ(console.record(w).cursorY, 2);
}

TEST_F(ConsoleTest, WrapAtTheBottomScrollsWhenAllowed) {
    smallWindow(console, windowOption::Wrap | windowOption::Scroll);
    // Twelve characters fill the 4 x 3 interior. The thirteenth, 'm', wraps past the last row,
    // which scrolls "abcd" away.
    console.putString("abcdefghijklm");
    EXPECT_EQ(row(1, 1, 4), "efgh");
    EXPECT_EQ(row(2, 1, 4), "ijkl");
    EXPECT_EQ(row(3, 1, 4), "m   ");
}

TEST_F(ConsoleTest, LineFeedAlsoReturnsToColumnZeroByDefault) {
    const WindowHandle w = smallWindow(console, 0);
    console.putString("ab\ncd");
    EXPECT_EQ(row(2, 1, 4), "cd  ");
    EXPECT_EQ(console.record(w).cursorX, 2);
}

TEST_F(ConsoleTest, LineFeedOnlyMovesDownWithTheLineFeedRule) {
    const WindowHandle w = smallWindow(console, windowOption::LineFeedOnly);
    // The line feed keeps column 2, so "cd" lands in columns 2 and 3. Starting the next row at its
    // left edge takes the explicit carriage return below.
    console.putString("ab\ncd");
    EXPECT_EQ(row(1, 1, 4), "ab  ");
    EXPECT_EQ(row(2, 1, 4), "  cd");
    EXPECT_EQ(console.record(w).cursorY, 1);
    console.putString("\r\nx");
    EXPECT_EQ(row(3, 1, 4), "x   ");
}

// A text with control codes, then the output column it should end in, the whole first row
// including trailing blanks, and how often the bell rings.
struct ControlCase {
    const char* name;
    std::string_view text;
    int cursorX;
    std::string_view row0;
    int beeps;
};

void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }

class ControlCodes : public ConsoleTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ControlCodes, MoveTheOutputPositionAndWriteNothing) {
    const ControlCase& c = GetParam();
    const WindowHandle w = console.openWindow(0, 0, 10, 3, 0x1007);
    console.putString(c.text);
    EXPECT_EQ(row(0, 0, 10), c.row0);
    EXPECT_EQ(console.record(w).cursorX, c.cursorX);
    EXPECT_EQ(terminal.beeps(), c.beeps);
}

// Backspace moves without erasing: after "abc" two of them go from column 3 to 1, 'X' replaces
// 'b', and 'c' stays. At column 0 further ones do nothing, so 'X' replaces 'a'.
INSTANTIATE_TEST_SUITE_P(
    PutChar, ControlCodes,
    ::testing::Values(ControlCase{"Bell", "ab\acd", 4, "abcd      ", 1},
                      ControlCase{"CarriageReturn", "abcd\rX", 1, "Xbcd      ", 0},
                      ControlCase{"Backspace", "abc\b\bX", 2, "aXc       ", 0},
                      ControlCase{"BackspaceStopsAtColumnZero", "a\b\b\bX", 1, "X         ", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleTest, EveryOtherByteIsAGlyphInTheWindowAttribute) {
    // The 252 glyphs need more than three rows of 80, so this window has to wrap.
    const WindowHandle w = console.openWindow(0, 0, 80, 25, 0x1117);
    auto isControl = [](int c) { return c == 0x07 || c == 0x08 || c == 0x0A || c == 0x0D; };
    for (int c = 0; c < 256; ++c) {
        if (!isControl(c)) console.putChar(static_cast<uint8_t>(c), w);
    }
    int i = 0;
    for (int c = 0; c < 256; ++c) {
        if (isControl(c)) continue;
        // i counts only the bytes that were written, so both loops must skip the same four. Byte
        // 0x0E is number 10, at column 10 of row 0, and byte 255 is number 251, at column 11 of
        // row 3.
        EXPECT_EQ(cell(i % 80, i / 80), (Cell{static_cast<uint8_t>(c), 0x17})) << c;
        ++i;
    }
    EXPECT_EQ(terminal.beeps(), 0);
}

TEST_F(ConsoleTest, OutputUsesTheCurrentAttributeOfTheRecord) {
    const WindowHandle w = console.openWindow(0, 0, 10, 3, 0x1007);
    console.putChar('a');
    // record() gives access to the live record, and the attribute is read anew for later output.
    // Cells already written keep their old one.
    console.record(w).attribute = 0x70;
    console.putChar('b');
    EXPECT_EQ(cell(0, 0).attr, 0x07);
    EXPECT_EQ(cell(1, 0).attr, 0x70);
}

TEST_F(ConsoleTest, OutputGoesToTheActiveWindowOrTheNamedOne) {
    const WindowHandle a = console.openWindow(0, 0, 10, 3, 0x1007);
    const WindowHandle b = console.openWindow(0, 10, 10, 3, 0x1007);
    console.putString("B");
    // Naming a window directs this one output to it and does not make it active.
    console.putString("A", a);
    EXPECT_EQ(cell(0, 10).ch, 'B');
    EXPECT_EQ(cell(0, 0).ch, 'A');
    EXPECT_EQ(console.activeWindow(), b);
}

TEST_F(ConsoleTest, GotoXYInsideMovesOutputAndTheVisibleCursor) {
    const WindowHandle w = console.openWindow(10, 5, 12, 5, static_cast<WindowStyle>(0x5007));
    // The interior starts at (11, 6), so (3, 2) is screen position (14, 8). Unlike plain output,
    // gotoXY moves the visible cursor at once.
    console.gotoXY(3, 2);
    EXPECT_EQ(console.record(w).cursorX, 3);
    EXPECT_EQ(console.record(w).cursorY, 2);
    EXPECT_EQ(console.screen().cursorX, 14);
    EXPECT_EQ(console.screen().cursorY, 8);
    console.putChar('Z');
    EXPECT_EQ(cell(14, 8).ch, 'Z');
}

struct OutsideCase {
    int x, y;
};

void PrintTo(const OutsideCase& c, std::ostream* os) { *os << "column " << c.x << ", row " << c.y; }

class GotoOutside : public ConsoleTest, public ::testing::WithParamInterface<OutsideCase> {};

TEST_P(GotoOutside, IsIgnored) {
    const WindowHandle w = console.openWindow(10, 5, 12, 5, static_cast<WindowStyle>(0x5007));
    // A valid position first, (13, 7) on the screen, so that a move pulled back to the nearest
    // edge would show up as well as one carried out.
    console.gotoXY(2, 1);
    console.gotoXY(GetParam().x, GetParam().y);
    EXPECT_EQ(console.record(w).cursorX, 2);
    EXPECT_EQ(console.record(w).cursorY, 1);
    EXPECT_EQ(console.screen().cursorX, 13);
    EXPECT_EQ(console.screen().cursorY, 7);
}

// The interior is 10 x 3, with columns 0 to 9 and rows 0 to 2; -1, 10 and 3 are the nearest values
// outside.
INSTANTIATE_TEST_SUITE_P(Windows, GotoOutside,
                         ::testing::Values(OutsideCase{-1, 0}, OutsideCase{0, -1}, OutsideCase{10, 0},
                                           OutsideCase{0, 3}, OutsideCase{10, 3}, OutsideCase{100, 100}),
                         test::NamedAsPrinted());

TEST_F(ConsoleTest, ClearToEndOfLineBlanksTheRestOfTheRowAndKeepsThePosition) {
    const WindowHandle w = console.openWindow(0, 0, 8, 4, static_cast<WindowStyle>(0x4017));
    // Fills both rows of the 6 x 2 interior, so every blank found later comes from the clearing.
    console.putString("abcdef\nghijkl");
    console.gotoXY(2, 0);
    console.clearToEndOfLine();
    EXPECT_EQ(row(1, 1, 6), "ab    ");
    EXPECT_EQ(row(2, 1, 6), "ghijkl");
    EXPECT_EQ(cell(6, 1).attr, 0x17);
    EXPECT_EQ(cell(7, 1).ch, 0xB3);  // the border stays
    EXPECT_EQ(console.record(w).cursorX, 2);
    EXPECT_EQ(console.record(w).cursorY, 0);
}

TEST_F(ConsoleTest, UpdateCursorPutsTheVisibleCursorAtTheActiveOutputPosition) {
    const WindowHandle w = console.openWindow(0, 18, 80, 7, static_cast<WindowStyle>(0xD330));
    console.putString("Press");
    // Output alone does not move the visible cursor.
    EXPECT_EQ(console.screen().cursorX, 0);
    EXPECT_EQ(console.screen().cursorY, 0);
    // The interior starts at (1, 19), and five characters have moved the output position to column
    // 5, so the cursor goes to (6, 19).
    console.updateCursor();
    EXPECT_EQ(console.screen().cursorX, 6);
    EXPECT_EQ(console.screen().cursorY, 19);
    (void)w;
}

TEST_F(ConsoleTest, TitleDrawnByMovingTheInteriorTopLandsOnTheBorder) {
    // How help pages draw their title: change the record for a moment.
    const WindowHandle w = console.openWindow(7, 4, 66, 17, static_cast<WindowStyle>(0xB070));
    WindowRecord& r = console.record(w);
    // A copy, because r refers to the live record that is changed next.
    const WindowRecord saved = r;
    r.attribute = 0x70;
    r.options = static_cast<uint8_t>(r.options & ~windowOption::BorderMask);
    // Moves the interior's top from row 5 to the border row 4. Its left edge stays at column 8, so
    // the six characters of the title cover columns 8 to 13, and the corner at 7 and the line from
    // 14 on remain.
    r.top -= 1;
    console.gotoXY(0, 0);
    console.putString(" Help ");
    WindowRecord& after = console.record(w);
    after.attribute = saved.attribute;
    after.options = saved.options;
    after.top = saved.top;
    EXPECT_EQ(row(4, 8, 6), " Help ");
    EXPECT_EQ(cell(7, 4).ch, 0xC9);
    EXPECT_EQ(cell(14, 4).ch, 0xCD);
}

TEST_F(ConsoleTest, WindowsPartlyOffTheScreenAreClipped) {
    fillPattern();
    const Screen before = console.screen();
    // Reaches to column 89 and row 29 on a screen of 80 x 25. The border, the text and the saved
    // area must each be limited to the visible part.
    const WindowHandle w = console.openWindow(70, 20, 20, 10, static_cast<WindowStyle>(0xF070));
    console.putString("0123456789abcdefghij\n\n\n\n\n\n\n\n\nend");
    EXPECT_EQ(cell(70, 20).ch, 0xD5);
    console.closeWindow(w);
    EXPECT_EQ(console.screen().cells, before.cells);
}

TEST_F(ConsoleTest, DegenerateWindowsDoNoHarm) {
    fillPattern();
    const Screen before = console.screen();
    // Sizes of zero, one and below zero, each with border, clearing and saving switched on.
    // Opening, writing and closing must cope with an interior that has no cells, though the bell
    // still rings.
    const WindowHandle a = console.openWindow(5, 5, 0, 0, static_cast<WindowStyle>(0xF070));
    const WindowHandle b = console.openWindow(5, 5, 1, 1, static_cast<WindowStyle>(0xF070));
    const WindowHandle c = console.openWindow(5, 5, -3, 2, static_cast<WindowStyle>(0xF070));
    console.putString("text\n\a");
    console.clearToEndOfLine();
    console.closeWindow(c);
    console.closeWindow(b);
    console.closeWindow(a);
    EXPECT_EQ(console.screen().cells, before.cells);
    EXPECT_EQ(terminal.beeps(), 1);
}

TEST_F(ConsoleTest, SlotsOfClosedWindowsAreReused) {
    const WindowHandle keep = console.openWindow(0, 0, 10, 3, 0x8007);
    for (int i = 0; i < 1000; ++i) console.closeWindow(console.openWindow(0, 0, 10, 3, 0x8007));
    const WindowHandle next = console.openWindow(0, 0, 10, 3, 0x8007);
    // A thousand windows have come and gone, so an id this small shows that closed slots are taken
    // again. The slot of the window still open must not be among them.
    EXPECT_LE(next.id, 2);
    EXPECT_NE(next, keep);
}

}  // namespace
}  // namespace tarno

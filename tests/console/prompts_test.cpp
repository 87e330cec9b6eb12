/*
 * Tests the modal boxes for numbers, yes/no questions and help pages, along with window titles,
 * the pause conversion and the plain key wait. Tests of results queue a closing key and check the
 * answer, the keys left over and the restored screen. Tests of the layout leave the closing key
 * out and run the call through freezeWhenKeysRunOut, so that the box is still on the terminal when
 * its cells are compared. Expected positions assume a screen of 80 by 25 with boxes centred on it.
 */
#include "console/prompts.h"

#include <gtest/gtest.h>

#include "support/case_names.h"
#include "support/scripted_console.h"

namespace tarno {
namespace {

using PromptTest = test::ScriptedConsoleTest;

// The lengths matter to the layout tests below: 45 characters here and 14 in the hex prompt, each
// counting the blank at the end.
constexpr std::string_view decimalPrompt = "Execute how many instructions (CR=Non-stop)? ";
constexpr std::string_view hexPrompt = "Code address? ";

// The base also picks the prompt text. The result is what enterNumber returns: numberAccepted, or
// the key that ended the input without a number. The value is what the caller's variable must hold
// afterwards.
struct NumberCase {
    const char* name;
    int base;
    std::vector<KeyCode> keys;
    int result;
    uint16_t value;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

// No accepted case expects this number, so a store that should not have happened shows up as a
// difference.
constexpr uint16_t preset = 0xBEEF;

class EnterNumberCases : public PromptTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(EnterNumberCases, GivesTheResultAndStoresOnlyOnAccept) {
    const NumberCase& c = GetParam();
    for (KeyCode k : c.keys) terminal.pushKey(k);
    uint16_t value = preset;
    EXPECT_EQ(enterNumber(console, c.base == 10 ? decimalPrompt : hexPrompt, c.base, value), c.result);
    EXPECT_EQ(value, c.value);
    // The prompt must end on exactly the last key: closing early would leave keys behind, and
    // waiting for more would throw.
    EXPECT_EQ(terminal.keysLeft(), 0u);
}

const KeyCode bs = key::Backspace;
const KeyCode enter = key::Enter;
const KeyCode esc = key::Esc;

// Two limits work together: at most five decimal or four hex digits, and no value above 65535.
// After 6553 a 9 would give 65539 and is refused, yet the 5 that follows gives 65535 and is taken.
// Leading zeros use up places, so 0, 0, 0, 1 fills the hex field and the 2 is dropped, leaving 1.
// Backspace frees a place again.
INSTANTIATE_TEST_SUITE_P(
    Prompts, EnterNumberCases,
    ::testing::Values(
        NumberCase{"BackspaceRemovesTheLastDigit", 10, {'1', '2', bs, '3', enter}, numberAccepted, 13},
        NumberCase{"LeftActsAsBackspace", 10, {'4', '5', key::Left, '6', enter}, numberAccepted, 46},
        NumberCase{"BackspaceWithNoDigitsDoesNothing", 10, {bs, bs, '7', enter}, numberAccepted, 7},
        NumberCase{"BackspaceToNothingThenEnterIsEnterAlone", 10, {'7', bs, enter}, key::Enter, preset},
        NumberCase{"HexIgnoresGAndTakesLowerCaseF", 16, {'g', 'f', enter}, numberAccepted, 0x0F},
        NumberCase{"HexDigitsInEitherCase", 16, {'a', 'B', 'c', 'D', enter}, numberAccepted, 0xABCD},
        NumberCase{"DecimalIgnoresLetters", 10, {'a', 'f', '9', enter}, numberAccepted, 9},
        // A digit that would take the number past 65535 is not taken: nothing wraps.
        NumberCase{"FiveNinesStopAtFour", 10, {'9', '9', '9', '9', '9', enter}, numberAccepted, 9999},
        NumberCase{"SeventyThousandStopsAtSevenThousand", 10, {'7', '0', '0', '0', '0', enter}, numberAccepted, 7000},
        NumberCase{"SixtyFiveThousandFiveHundredThirtySixStopsShort", 10, {'6', '5', '5', '3', '6', enter},
                   numberAccepted, 6553},
        NumberCase{"TheLargestValueIsTaken", 10, {'6', '5', '5', '3', '5', enter}, numberAccepted, 65535},
        NumberCase{"ARefusedDigitLeavesRoomForASmallerOne", 10, {'6', '5', '5', '3', '9', '5', enter},
                   numberAccepted, 65535},
        NumberCase{"LeadingZerosStillCountAsDigits", 10, {'0', '9', '9', '9', '9', '9', enter}, numberAccepted, 9999},
        NumberCase{"HexTakesFourDigitsUpToFFFF", 16, {'f', 'f', 'f', 'f', 'f', enter}, numberAccepted, 0xFFFF},
        NumberCase{"SixthDecimalDigitIgnored", 10, {'1', '2', '3', '4', '5', '6', enter}, numberAccepted, 12345},
        NumberCase{"LeadingZerosFillTheHexLimit", 16, {'0', '0', '0', '1', '2', enter}, numberAccepted, 1},
        NumberCase{"FreedDigitCanBeRetyped", 16, {'1', '2', '3', '4', bs, '5', enter}, numberAccepted, 0x1235},
        NumberCase{"NamedKeysAndPunctuationIgnored", 16,
                   {key::F1, key::Up, key::Home, ':', '@', ' ', '1', enter}, numberAccepted, 1},
        NumberCase{"EnterAloneLeavesTheValue", 16, {enter}, key::Enter, preset},
        NumberCase{"EscLeavesTheValue", 16, {'1', '2', esc}, key::Esc, preset},
        NumberCase{"EscAloneLeavesTheValue", 10, {esc}, key::Esc, preset},
        NumberCase{"ZeroIsAccepted", 10, {'0', enter}, numberAccepted, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The digits 1 and 2, a backspace and a 3 leave 13 in the field. No Enter follows, so the box
// stays open for the checks.
TEST_F(PromptTest, NumberPromptBoxIsCentredOnRow10WithTheDigitsAsTyped) {
    terminal.pushKeys("12");
    terminal.pushKey(key::Backspace);
    terminal.pushKey('3');
    uint16_t value = 0;
    freezeWhenKeysRunOut([&] { enterNumber(console, decimalPrompt, 10, value); });
    // width = 5 digits + prompt + 3
    const int width = 5 + static_cast<int>(decimalPrompt.size()) + 3;
    // With the 45-character prompt the width is 53 and the left border stands in column 13, the
    // odd spare column going to the right.
    const int left = (80 - width) / 2;
    EXPECT_EQ(at(left, 10, 1), "+");
    EXPECT_EQ(at(left + width - 1, 10, 1), "+");
    // Together with the corner found one column before, this proves that the box is not wider than
    // computed.
    EXPECT_NE(at(left + width, 10, 1), "+");
    EXPECT_EQ(at(left, 12, 1), "+");
    EXPECT_EQ(at(left + 1, 11, decimalPrompt.size() + 3), std::string(decimalPrompt) + "13 ");
    EXPECT_EQ(terminal.attr(left + 1, 11), 0x70);
    EXPECT_EQ(terminal.shown().cursorShape, CursorShape::Line);
    // The prompt starts at column 14 and the digits at 59, so after two digits the cursor waits in
    // column 61.
    EXPECT_EQ(terminal.shown().cursorX, left + 1 + static_cast<int>(decimalPrompt.size()) + 2);
    EXPECT_EQ(terminal.shown().cursorY, 11);
}

TEST_F(PromptTest, HexDigitsEchoAsTyped) {
    terminal.pushKeys("gfA");
    uint16_t value = 0;
    freezeWhenKeysRunOut([&] { enterNumber(console, hexPrompt, 16, value); });
    // The hex field has room for 4 digits instead of 5: 4 + 14 + 3 gives 21 columns, from 29 to
    // 49. The refused g leaves no trace, and the letters keep the case they were typed in.
    const int width = 4 + static_cast<int>(hexPrompt.size()) + 3;
    EXPECT_EQ(at((80 - width) / 2 + 1, 11, hexPrompt.size() + 3), std::string(hexPrompt) + "fA ");
}

TEST_F(PromptTest, ADigitThatWouldPassTheLargestValueIsNotEchoed) {
    terminal.pushKeys("65536");
    uint16_t value = 0;
    freezeWhenKeysRunOut([&] { enterNumber(console, decimalPrompt, 10, value); });
    // Unlike in the test of the box above, this is the first column inside the border, hence the 1
    // added at the end.
    const int left = (80 - (5 + static_cast<int>(decimalPrompt.size()) + 3)) / 2 + 1;
    // The prompt and six more characters are the full inside of the box, so a stray echo of the
    // last 6 would be seen wherever it landed.
    EXPECT_EQ(at(left, 11, decimalPrompt.size() + 6), std::string(decimalPrompt) + "6553  ");
    EXPECT_EQ(terminal.shown().cursorX, left + static_cast<int>(decimalPrompt.size()) + 4);
}

TEST_F(PromptTest, ClosingThePromptGivesBackTheScreenAndTheHiddenCursor) {
    const WindowHandle below = console.openWindow(0, 0, 80, 25, 0x9017);
    console.putString("underneath");
    // The prompt turns on a line cursor of its own, so starting from a hidden one shows that the
    // old shape is put back.
    console.cursorOff();
    const std::string before = screenNow();
    terminal.pushKeys("12");
    terminal.pushKey(key::Enter);
    uint16_t value = 0;
    EXPECT_EQ(enterNumber(console, hexPrompt, 16, value), numberAccepted);
    EXPECT_EQ(screenNow(), before);
    EXPECT_EQ(console.screen().cursorShape, CursorShape::Hidden);
    EXPECT_EQ(console.activeWindow(), below);
}

TEST_F(PromptTest, ConfirmBoxIsTheQuestionWidthPlusSixAtRow10) {
    freezeWhenKeysRunOut([&] { confirm(console, "Terminate TARNO"); });
    EXPECT_EQ(at(29, 10, 1), "+");
    // The question has 15 characters, and 15 + 6 = 21 columns centred on 80 start at column 29.
    EXPECT_EQ(at(49, 10, 1), "+");  // 21 columns wide
    EXPECT_EQ(at(50, 10, 1), " ");
    EXPECT_EQ(at(28, 10, 1), " ");
    // These 19 characters fill the inside of the box. The Y on display agrees with Enter, which
    // answers yes.
    EXPECT_EQ(at(30, 11, 19), "Terminate TARNO ? Y");
    EXPECT_EQ(at(29, 12, 1), "+");
}

struct ConfirmCase {
    std::vector<KeyCode> keys;
    bool answer;
};

void PrintTo(const ConfirmCase& c, std::ostream* os) {
    *os << test::keyNames(c.keys) << (c.answer ? " answers yes" : " answers no");
}

class ConfirmAnswers : public PromptTest, public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(ConfirmAnswers, OnlyYNEnterAndEscAnswer) {
    // In the mixed cases the keys before the answer must be swallowed without closing the box: x,
    // blank, F1 and 1 do nothing, and then y answers.
    for (KeyCode k : GetParam().keys) terminal.pushKey(k);
    EXPECT_EQ(confirm(console, "Kill all breakpoints"), GetParam().answer);
    EXPECT_EQ(terminal.keysLeft(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Prompts, ConfirmAnswers,
                         ::testing::Values(ConfirmCase{{'Y'}, true}, ConfirmCase{{'y'}, true},
                                           ConfirmCase{{key::Enter}, true}, ConfirmCase{{'N'}, false},
                                           ConfirmCase{{'n'}, false}, ConfirmCase{{key::Esc}, false},
                                           ConfirmCase{{'x', ' ', key::F1, '1', 'y'}, true},
                                           ConfirmCase{{key::Up, 'q', 'n'}, false}),
                         test::NamedAsPrinted());

TEST_F(PromptTest, ConfirmLeavesTheCursorAsItWas) {
    console.openWindow(0, 18, 80, 7, 0xD330);
    // Hidden beforehand so that a cursor left on by the question would be noticed.
    console.cursorOff();
    terminal.pushKey('n');
    confirm(console, "Terminate TARNO");
    EXPECT_EQ(console.screen().cursorShape, CursorShape::Hidden);
}

struct HelpCase {
    HelpPageId id;
    std::string_view title;
    int bodyLines;
    int row;
};

void PrintTo(const HelpCase& c, std::ostream* os) { *os << c.title; }

class HelpPages : public PromptTest, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(HelpPages, PageStandsCentredWithItsTitleInTheBorder) {
    const HelpCase& c = GetParam();
    const HelpPage& page = helpPage(c.id);
    ASSERT_EQ(page.title(), c.title);
    // A fatal check, because the loop below indexes the body by the expected count and must not
    // run past its end.
    ASSERT_EQ(static_cast<int>(page.body().size()), c.bodyLines);
    // None of these three keys may close the page; it has to be open still when the queue is
    // empty.
    terminal.pushKey(key::Enter);
    terminal.pushKey(' ');
    terminal.pushKey('x');
    freezeWhenKeysRunOut([&] { showHelp(console, c.id); });
    EXPECT_EQ(at(7, c.row, 1), "+");
    EXPECT_EQ(at(72, c.row, 1), "+");  // 66 columns wide
    EXPECT_EQ(at(73, c.row, 1), " ");
    EXPECT_EQ(at(7, c.row + c.bodyLines + 1, 1), "+");
    // The row below the bottom border is blank, which fixes the height at the body plus two.
    EXPECT_EQ(at(7, c.row + c.bodyLines + 2, 1), " ");
    const std::string title = " " + std::string(c.title) + " ";
    EXPECT_EQ(at(8, c.row, title.size()), title);
    EXPECT_EQ(terminal.attr(8, c.row), 0x70);
    for (int i = 0; i < c.bodyLines; ++i) {
        const std::string_view line = page.body()[static_cast<std::size_t>(i)];
        // A blank column separates the border from the text, so body lines start at column 9 while
        // the title starts at column 8.
        EXPECT_EQ(at(8, c.row + 1 + i, 1), " ") << i;
        EXPECT_EQ(at(9, c.row + 1 + i, line.size()), line) << i;
    }
    EXPECT_EQ(terminal.shown().cursorShape, CursorShape::Hidden);
}

INSTANTIATE_TEST_SUITE_P(
    Prompts, HelpPages,
    ::testing::Values(HelpCase{HelpPageId::EmulatorCommands, "Emulator commands", 17, 3},
                      HelpCase{HelpPageId::EditorCommands, "Editor commands", 14, 4},
                      HelpCase{HelpPageId::ChangeCommands, "Change commands", 8, 7},
                      HelpCase{HelpPageId::StringInput, "String input", 13, 5},
                      HelpCase{HelpPageId::TracebackCommands, "Traceback commands", 10, 6}),
    test::NamedAsPrinted());

TEST_F(PromptTest, HelpClosesOnEscOnlyAndGivesBackTheScreen) {
    console.openWindow(0, 0, 80, 25, 0xD017);
    console.putString("beneath the page");
    const std::string before = screenNow();
    terminal.pushKey(key::Enter);
    terminal.pushKey(' ');
    terminal.pushKey('q');
    terminal.pushKey(key::Esc);
    terminal.pushKey('z');  // must still be there afterwards
    showHelp(console, HelpPageId::EmulatorCommands);
    // Enter, blank and q are read and dropped, and Esc closes the page. The z remains for whoever
    // reads next, so the page must not drain the queue on its way out.
    EXPECT_EQ(terminal.keysLeft(), 1u);
    EXPECT_EQ(screenNow(), before);
}

// Samples are compared character for character, runs of blanks included, so a change to one of
// these help lines must be made here as well. The indexes start at 0: entry 12 of the string input
// page is the last of its 13 lines.
TEST_F(PromptTest, HelpPageTextIsVerbatim) {
    const HelpPage& page = helpPage(HelpPageId::EmulatorCommands);
    EXPECT_EQ(page.body()[0], "A    - Animate execution       F2   - Set disassembler address");
    EXPECT_EQ(page.body()[2], "C    - Change a register       space- Step one instruction");
    EXPECT_EQ(page.body()[14], "V    - Vector to interrupt     H    - breakpoint Hit condition");
    EXPECT_EQ(helpPage(HelpPageId::ChangeCommands).body()[3], "S   - change Stack poiner     (SP)");
    EXPECT_EQ(helpPage(HelpPageId::StringInput).body()[10], "Esc  - Abort input");
    EXPECT_EQ(helpPage(HelpPageId::StringInput).body()[11], "Text - First character typed replaces the name;");
    EXPECT_EQ(helpPage(HelpPageId::StringInput).body()[12], "       cursor and editing keys first keep it");
    EXPECT_EQ(helpPage(HelpPageId::TracebackCommands).body()[8], "F4   - Search forward  (in time)");
    EXPECT_EQ(helpPage(HelpPageId::EditorCommands).body()[12], "Esc      - Terminate EDIT");
}

TEST_F(PromptTest, WindowTitleUsesTheTitleAttributeAndKeepsTheWindow) {
    const WindowHandle w = console.openWindow(5, 3, 30, 6, 0xB067);
    // A reference to the console's own record, so the checks after the call see its current state;
    // the copy on the next line keeps the state from before.
    WindowRecord& r = console.record(w);
    const WindowRecord before = r;
    drawWindowTitle(console, "SFRs");
    console.refresh();
    EXPECT_EQ(at(6, 3, 6), " SFRs ");
    // The name with a blank on each side covers columns 6 to 11 of the top border. The cells next
    // to it, 5 and 12, must keep the window's 0x67.
    for (int x = 6; x < 12; ++x) EXPECT_EQ(terminal.attr(x, 3), 0x70) << x;
    EXPECT_EQ(terminal.attr(12, 3), 0x67);
    EXPECT_EQ(terminal.attr(5, 3), 0x67);
    EXPECT_EQ(r.attribute, before.attribute);
    EXPECT_EQ(r.options, before.options);
    EXPECT_EQ(r.left, before.left);
    EXPECT_EQ(r.top, before.top);
    EXPECT_EQ(r.width, before.width);
    EXPECT_EQ(r.height, before.height);
    EXPECT_EQ(r.cursorX, 6);  // length + 2 on the first interior row
    EXPECT_EQ(r.cursorY, 0);
    // The interior is untouched and later output goes there in the window's colours.
    EXPECT_EQ(at(6, 4, 6), "      ");
    console.putChar('x');
    console.refresh();
    // The record counts columns from the inside of the window: corner 5, border 1 and cursor
    // column 6 give screen column 12.
    EXPECT_EQ(at(12, 4, 1), "x");
    EXPECT_EQ(terminal.attr(12, 4), 0x67);
}

TEST(Pause, TicksAreRoundedWholeClockTicks) {
    // The pairs sit on both sides of the rounding points and fit a tick of about 55 ms: 27 is just
    // under half a tick and 28 just over, while 82 and 83 lie around one and a half. 1000 ms is
    // about 18.2 ticks and gives 18.
    const std::pair<int, int> cases[] = {{0, 0}, {27, 0}, {28, 1}, {50, 1}, {82, 1}, {83, 2}, {100, 2}, {110, 2}, {1000, 18}};
    for (auto [ms, ticks] : cases) EXPECT_EQ(pauseTicks(ms), ticks) << ms;
}

TEST_F(PromptTest, WaitKeyGivesTheKeyWithTheCursorAtTheOutputPosition) {
    console.openWindow(10, 5, 20, 5, 0xD330);
    console.putString("ab");
    console.cursorLine();
    terminal.pushKey(key::F7);
    EXPECT_EQ(waitKey(console), key::F7);
    // waitKey places the cursor itself, with no updateCursor call here: corner 10, border 1 and
    // two characters give column 13.
    EXPECT_EQ(terminal.shown().cursorX, 13);
    EXPECT_EQ(terminal.shown().cursorY, 6);
    EXPECT_EQ(terminal.shown().cursorShape, CursorShape::Line);
}

TEST_F(PromptTest, WaitKeyNeverGivesAnEmptyPoll) {
    // The limit turns an endless wait into an exception. If waitKey passed on the result of an
    // empty poll, it would return and nothing would be thrown.
    terminal.setIdleLimit(1000);
    // No key yet: the first polls come back empty and waitKey keeps waiting
    // until the queue runs dry for good.
    EXPECT_THROW(waitKey(console), std::runtime_error);
}

}  // namespace
}  // namespace tarno

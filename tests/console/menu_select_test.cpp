/*
 * Drives menuSelect with keys queued beforehand and checks the returned code, the caller's index
 * and the frame the terminal was last shown. Enter returns 0 and stores the selected item in the
 * index; Esc returns -1 and leaves the index as it was. The menu restores the console when it
 * closes, but the terminal keeps the last frame, so the tests can still inspect the open menu
 * after the call.
 */
#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "console_fixture.h"

namespace tarno {
namespace {

using namespace std::string_view_literals;

// The fixture depends on this list: "End simulation" sets the window width, and highlighted()
// looks at exactly three rows.
constexpr std::array runMenu{"End simulation"sv, "Send ESCAPE"sv, "Zoom window"sv};
constexpr WindowStyle promptStyle = 0xF070;

class MenuSelectTest : public test::ConsoleTest {
protected:
    // Runs the run menu from the given preselection with the queued keys.
    int run(int& index) { return menuSelect(console, 32, 9, promptStyle, runMenu, index); }

    // Which item the terminal last showed highlighted.
    int highlighted() const {
        int found = -1;
        // The window corner is at 32, 9, so the items start at row 10 and column 34 holds their
        // first letter. The bar swaps the colours 0x70 to 0x07; -1 means that no row has them.
        for (int i = 0; i < 3; ++i) {
            if (terminal.attr(34, 10 + i) == 0x07) found = i;
        }
        return found;
    }
};

TEST_F(MenuSelectTest, WindowFitsTheItemsAndShowsThePreselectedOneSwapped) {
    int index = 1;
    terminal.pushKey(key::Esc);
    EXPECT_EQ(run(index), -1);
    // The screen as shown while the menu waited for its key.
    EXPECT_EQ(terminal.ch(32, 9), 0xD5);
    // 14 characters + 2 blanks + 2 borders make 18 columns, 32 to 49.
    EXPECT_EQ(terminal.ch(32 + 17, 9), 0xB8);  // longest item + 2 blanks + border
    EXPECT_EQ(terminal.ch(32, 13), 0xD4);
    EXPECT_EQ(terminal.text(10).substr(32, 18), "| End simulation |");
    EXPECT_EQ(terminal.text(11).substr(32, 18), "| Send ESCAPE    |");
    EXPECT_EQ(terminal.text(12).substr(32, 18), "| Zoom window    |");
    EXPECT_EQ(terminal.attr(33, 11), 0x07);
    EXPECT_EQ(terminal.attr(48, 11), 0x07);
    EXPECT_EQ(terminal.attr(33, 10), 0x70);
    EXPECT_EQ(terminal.shown().cursorShape, CursorShape::Hidden);
}

TEST_F(MenuSelectTest, TheWindowClosesAndTheScreenComesBack) {
    fillPattern();
    console.cursorLine();
    // A copy, because the menu draws into the console's live screen.
    const Screen before = console.screen();
    int index = 0;
    terminal.pushKey(key::Enter);
    EXPECT_EQ(run(index), 0);
    EXPECT_EQ(console.screen().cells, before.cells);
    EXPECT_EQ(console.screen().cursorShape, CursorShape::Line);
}

struct MenuCase {
    const char* name;
    int start;
    std::vector<KeyCode> keys;  // Enter follows
    int expected;
    int beeps;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MenuCase.
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

class MenuKeys : public MenuSelectTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuKeys, MoveTheSelection) {
    const MenuCase& c = GetParam();
    // The whole script is queued first, since menuSelect does not return until it has read Enter
    // or Esc.
    for (const KeyCode k : c.keys) terminal.pushKey(k);
    terminal.pushKey(key::Enter);
    int index = c.start;
    EXPECT_EQ(run(index), 0);
    EXPECT_EQ(index, c.expected);
    EXPECT_EQ(terminal.beeps(), c.beeps);
    EXPECT_EQ(highlighted(), c.expected);
}

// Letters match the first character of an item in either case: 's' goes to "Send ESCAPE", not to
// the s inside "End simulation". An unmatched letter is silent, while four unused named keys give
// four beeps. A start of 7 is clamped to 2, and -3 to 0.
INSTANTIATE_TEST_SUITE_P(
    MenuSelect, MenuKeys,
    ::testing::Values(MenuCase{"Down", 0, {key::Down}, 1, 0},
                      MenuCase{"DownWrapsToFirst", 2, {key::Down}, 0, 0},
                      MenuCase{"UpWrapsToLast", 0, {key::Up}, 2, 0},
                      MenuCase{"Up", 2, {key::Up}, 1, 0},
                      MenuCase{"Home", 2, {key::Home}, 0, 0},
                      MenuCase{"End", 0, {key::End}, 2, 0},
                      MenuCase{"LetterUpperCase", 0, {'Z'}, 2, 0},
                      MenuCase{"LetterLowerCase", 0, {'s'}, 1, 0},
                      MenuCase{"LetterGoesToFirstMatch", 2, {'e'}, 0, 0},
                      MenuCase{"UnknownLetterStays", 1, {'q'}, 1, 0},
                      MenuCase{"OtherNamedKeysBeep", 1, {key::F1, key::PgDn, key::Left, key::Del}, 1, 4},
                      MenuCase{"PreselectionOutOfRangeIsClamped", 7, {}, 2, 0},
                      MenuCase{"NegativePreselectionIsClamped", -3, {}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuSelectTest, EscLeavesTheIndexAlone) {
    int index = 1;
    terminal.pushKey(key::Down);
    // By now the bar has moved to item 2, but the move is not written to the caller's index.
    terminal.pushKey(key::Esc);
    EXPECT_EQ(run(index), -1);
    EXPECT_EQ(index, 1);
}

TEST_F(MenuSelectTest, ItemsWithoutBorderStartAtTheWindowCorner) {
    constexpr std::array items{"One"sv, "Two"sv};
    int index = 0;
    terminal.pushKey(key::Esc);
    menuSelect(console, 0, 0, 0x8007, items, index);
    EXPECT_EQ(terminal.text(0).substr(0, 6), " One  ");
    EXPECT_EQ(terminal.text(1).substr(0, 6), " Two  ");
    EXPECT_EQ(terminal.attr(0, 0), 0x70);
    // Three letters and two blanks make the window 5 columns wide, so column 4 is the last one in
    // the bar.
    EXPECT_EQ(terminal.attr(4, 0), 0x70);
    EXPECT_EQ(terminal.attr(5, 0), 0x07);  // the bar is as wide as the window
}

TEST_F(MenuSelectTest, NoItemsGiveEscWithoutWaiting) {
    int index = 0;
    // No key is queued, so a menu that waited here would throw instead of returning -1.
    EXPECT_EQ(menuSelect(console, 0, 0, promptStyle, std::span<const std::string_view>{}, index), -1);
}

TEST_F(MenuSelectTest, ThePreviouslyActiveWindowIsActiveAgain) {
    const WindowHandle messages = console.openWindow(0, 18, 80, 7, static_cast<WindowStyle>(0xD330));
    int index = 0;
    terminal.pushKey(key::Enter);
    run(index);
    EXPECT_EQ(console.activeWindow(), messages);
}

}  // namespace
}  // namespace tarno

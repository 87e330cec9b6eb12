#include <gtest/gtest.h>

#include <string>

#include "console_fixture.h"

// A window written to while a later window lies over part of it: the part
// beneath changes in the later window's copy, shows when that one closes,
// and the later window stays as it was drawn meanwhile.

namespace tarno {
namespace {

// As the screen's message window and the memory editor lie: the editor's
// lowest rows over the message window's first three.
constexpr WindowStyle messageStyle = 0xD330;  // save beneath, single border, clear, scroll, wrap
constexpr WindowStyle popupStyle = 0xB067;    // save beneath, double border, clear
constexpr int messageTop = 19;                // its first interior row
constexpr int messageRows = 5;

class WindowLayersTest : public test::ConsoleTest {
protected:
    void SetUp() override {
        fillPattern();
        messages = console.openWindow(0, 18, 80, 7, messageStyle);
        console.putString("one\ntwo\nthree\nfour\nfive");
    }
    WindowHandle openPopup() {
        const WindowHandle popup = console.openWindow(3, 4, 73, 18, popupStyle);
        console.putString("editor rows");
        return popup;
    }
    // Whether the popup's outer rectangle shows exactly what it showed then.
    void expectPopupAsIn(const Screen& then) {
        for (int y = 4; y < 22; ++y) {
            for (int x = 3; x < 76; ++x) ASSERT_EQ(cell(x, y), then.at(x, y)) << "column " << x << " row " << y;
        }
    }
    // The message window's rows as its interior shows them, blanks cut off.
    std::string messageRow(int i) {
        const std::string text = row(messageTop + i, 1, 78);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    WindowHandle messages;
};

TEST_F(WindowLayersTest, LinesScrolledInBeneathAPopupAreWholeWhenItCloses) {
    const WindowHandle popup = openPopup();
    const Screen withPopup = console.screen();
    console.putString("\nsix\nseven", messages);
    expectPopupAsIn(withPopup);
    // Below the popup the new lines show at once.
    EXPECT_EQ(messageRow(3), "six");
    EXPECT_EQ(messageRow(4), "seven");

    console.closeWindow(popup);
    const char* expected[messageRows] = {"three", "four", "five", "six", "seven"};
    for (int i = 0; i < messageRows; ++i) EXPECT_EQ(messageRow(i), expected[i]) << "message row " << i;
    // Above the message window the popup gave back the pattern it covered.
    for (int y = 4; y < 18; ++y) {
        for (int x = 3; x < 76; ++x) ASSERT_EQ(cell(x, y).ch, 'a' + (x + y) % 26) << x << "," << y;
    }
    EXPECT_EQ(console.activeWindow(), messages);
}

TEST_F(WindowLayersTest, ALineClearedBeneathAPopupStaysClearedAndTheCursorGoesOn) {
    const WindowHandle popup = openPopup();
    const Screen withPopup = console.screen();
    // "three" is on the third row, the popup's last.
    console.gotoXY(2, 2, messages);
    console.clearToEndOfLine(messages);
    console.putString("XY", messages);
    expectPopupAsIn(withPopup);
    console.closeWindow(popup);
    EXPECT_EQ(messageRow(2), "thXY");
    EXPECT_EQ(messageRow(1), "two");
}

TEST_F(WindowLayersTest, AWindowClosedBelowAnotherGivesBackItsScreenIntoTheOneAbove) {
    fillPattern();
    const Screen original = console.screen();
    const WindowHandle lower = console.openWindow(10, 2, 20, 6, popupStyle);
    console.putString("lower");
    const WindowHandle upper = console.openWindow(15, 4, 20, 6, popupStyle);
    console.putString("upper");
    const Screen withUpper = console.screen();
    console.closeWindow(lower);
    // Where the upper one lies, it still shows; the rest of the lower one is gone.
    for (int y = 4; y < 10; ++y) {
        for (int x = 15; x < 35; ++x) ASSERT_EQ(cell(x, y), withUpper.at(x, y)) << x << "," << y;
    }
    EXPECT_EQ(cell(10, 2), original.at(10, 2));
    console.closeWindow(upper);
    // The screen is as before either opened, but for the message window of
    // the fixture, which fillPattern painted over and nothing restores.
    for (int y = 0; y < 18; ++y) {
        for (int x = 0; x < screenColumns; ++x) ASSERT_EQ(cell(x, y), original.at(x, y)) << x << "," << y;
    }
}

TEST_F(WindowLayersTest, TheTopWindowWritesOverTheOnesBelow) {
    const WindowHandle popup = openPopup();
    console.gotoXY(0, 15, popup);
    console.putString("over the messages", popup);
    EXPECT_EQ(row(20, 4, 17), "over the messages");
    console.closeWindow(popup);
    EXPECT_EQ(messageRow(1), "two") << "what the popup covered comes back";
}

}  // namespace
}  // namespace tarno

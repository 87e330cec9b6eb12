/*
 * Checks how a console and a scripted terminal work together when keys are read, with queued keys
 * in place of a person typing. Output stays in the console until a refresh or a key read shows it,
 * so the tests write, read or refresh, and then look at the terminal. The later tests pin down the
 * scripted terminal itself: an empty queue ends in an exception, so a test that lacks a key fails
 * instead of hanging.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "console_fixture.h"

namespace tarno {
namespace {

using test::ConsoleTest;

TEST_F(ConsoleTest, TestKeyGivesZeroWithoutAKeyAndTakesOneThatIsThere) {
    EXPECT_EQ(console.testKey(), key::None);
    terminal.pushKey('x');
    EXPECT_EQ(console.testKey(), 'x');
    EXPECT_EQ(console.testKey(), key::None);
}

TEST_F(ConsoleTest, KeyReadsBringTheTerminalUpToDate) {
    const WindowHandle w = console.openWindow(0, 0, 20, 3, static_cast<WindowStyle>(0xF070));
    console.putString("hello");
    // The text is still in the console alone here; the testKey below brings it out although that
    // read finds no key.
    EXPECT_NE(terminal.text(1).substr(1, 5), "hello");
    console.testKey();
    EXPECT_EQ(terminal.text(1).substr(1, 5), "hello");
    console.putString(" world");
    terminal.pushKey(key::F1);
    EXPECT_EQ(console.getKey(), key::F1);
    EXPECT_EQ(terminal.text(1).substr(1, 11), "hello world");
    console.putString("!");
    console.refresh();
    // The border takes column 0 and "hello world" fills columns 1 to 11, so the mark lands in
    // column 12.
    EXPECT_EQ(terminal.text(1).substr(12, 1), "!");
    EXPECT_EQ(terminal.attr(1, 1), 0x70);
    (void)w;
}

TEST_F(ConsoleTest, TheShownScreenCarriesTheCursor) {
    console.openWindow(10, 10, 20, 3, static_cast<WindowStyle>(0xF070));
    console.putString("ab");
    console.updateCursor();
    console.cursorBlock();
    console.refresh();
    // Window corner 10, plus 1 for the border, plus the two characters written; the row is 10 + 1.
    EXPECT_EQ(terminal.shown().cursorX, 13);
    EXPECT_EQ(terminal.shown().cursorY, 11);
    EXPECT_EQ(terminal.shown().cursorShape, CursorShape::Block);
}

TEST_F(ConsoleTest, WaitForKeyLeavesTheKeyForTheNextRead) {
    EXPECT_FALSE(console.waitForKey(10));
    terminal.pushKey(key::Up);
    EXPECT_TRUE(console.waitForKey(10));
    // Asking twice shows that the first wait did not take the key out of the queue.
    EXPECT_TRUE(console.waitForKey(10));
    EXPECT_EQ(console.getKey(), key::Up);
    terminal.pushKey('q');
    EXPECT_TRUE(console.waitForKey(0));
    EXPECT_EQ(console.testKey(), 'q');
}

TEST_F(ConsoleTest, BeepReachesTheTerminal) {
    console.beep();
    EXPECT_EQ(terminal.beeps(), 1);
}

TEST(ScriptedTerminal, AWaitWithoutLimitOnAnEmptyQueueThrows) {
    ScriptedTerminal terminal;
    Console console(terminal);
    EXPECT_THROW(console.getKey(), std::runtime_error);
}

TEST(ScriptedTerminal, EndlessPollingOfAnEmptyQueueThrows) {
    ScriptedTerminal terminal;
    terminal.setIdleLimit(50);
    Console console(terminal);
    EXPECT_THROW(
        {
            for (;;) console.testKey();
        },
        std::runtime_error);
}

TEST(ScriptedTerminal, AKeyResetsTheCountOfEmptyPolls) {
    ScriptedTerminal terminal;
    terminal.setIdleLimit(3);
    // Five rounds make ten empty polls against a limit of three, so this passes only if reading a
    // key restarts the count.
    for (int round = 0; round < 5; ++round) {
        EXPECT_EQ(terminal.readKey(0), key::None);
        EXPECT_EQ(terminal.readKey(0), key::None);
        terminal.pushKey('k');
        EXPECT_EQ(terminal.readKey(0), 'k');
    }
}

TEST(ScriptedTerminal, PushKeysQueuesEveryCharacter) {
    ScriptedTerminal terminal;
    terminal.pushKeys("a\nZ");
    EXPECT_EQ(terminal.keysLeft(), 3u);
    EXPECT_EQ(terminal.readKey(-1), 'a');
    EXPECT_EQ(terminal.readKey(-1), key::Enter);
    EXPECT_EQ(terminal.readKey(-1), 'Z');
}

TEST(ScriptedTerminal, TextShowsLineDrawingAsReadableCharacters) {
    ScriptedTerminal terminal;
    Console console(terminal);
    console.openWindow(0, 0, 6, 3, static_cast<WindowStyle>(0x4007));
    console.putString("ok");
    console.openWindow(10, 0, 6, 3, static_cast<WindowStyle>(0x2007));
    console.refresh();
    EXPECT_EQ(terminal.text(0).substr(0, 16), "+----+    +====+");
    EXPECT_EQ(terminal.text(1).substr(0, 16), "|ok  |    |    |");
    // Each of the 25 rows counts 80 columns and one more character.
    EXPECT_EQ(terminal.dump().size(), static_cast<std::size_t>(25 * 81));
    EXPECT_EQ(terminal.ch(0, 0), 0xDA);
    EXPECT_EQ(terminal.attr(-1, 0), 0);
}

}  // namespace
}  // namespace tarno

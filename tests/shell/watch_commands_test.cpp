/*
 * Types watchpoints and conditions at their prompts and checks the message window, the stored stop
 * conditions and the breakpoints. The fixture's helpers queue the text and Enter, run the command,
 * and leave its answer to be read back from the screen. A condition belongs to a breakpoint:
 * setting one sets the breakpoint too, and removing the breakpoint drops the condition, but
 * removing the condition leaves the breakpoint. Watchpoints stand apart in a numbered list of
 * their own.
 */
#include "shell/watch_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "session_fixture.h"
#include "shell/breakpoint_commands.h"

namespace tarno::test {
namespace {

class WatchCommandsTest : public SessionTest {
protected:
    void SetUp() override { start(); }
    // The last line of the message window with text on it, blanks at the end dropped.
    std::string lastMessage() {
        // The search goes upwards from row 23, so the newest text wins; of a message that wrapped,
        // only its last row is returned.
        for (int y = 23; y >= 19; --y) {
            std::string text = row(y).substr(1, 78);
            text.erase(text.find_last_not_of(' ') + 1);
            if (!text.empty()) return text;
        }
        return "";
    }
    CommandFinish watch(const std::string& typed) {
        terminal.pushKeys(typed);
        terminal.pushKey(key::Enter);
        return watchpointCommand(*session);
    }
    // As with watch, the text must be queued before the command runs. A condition that was set
    // finishes with Code, where the watchpoint prompt gives Direct.
    CommandFinish condition(const std::string& typed) {
        terminal.pushKeys(typed);
        terminal.pushKey(key::Enter);
        return conditionCommand(*session);
    }
    StopConditions& conditions() { return session->stopConditions; }
};

// Timed mode asks and keeps them as untimed mode does: the watched run keeps the timers.
TEST_F(WatchCommandsTest, TimedModeTakesWatchpointsAndConditions) {
    session->machine->timed.on = true;
    EXPECT_EQ(watch("internal:30:w==03"), CommandFinish::Direct);
    EXPECT_EQ(lastMessage(), "Watchpoints: 1 internal:30:w==03");
    EXPECT_EQ(condition("000B:[30]==02"), CommandFinish::Code);
    EXPECT_EQ(lastMessage(), "Conditions: 000B:[30]==02");
    EXPECT_TRUE(isBreakpoint(session->breakpoints, 0x000B));
    // No key is left over, so each prompt took its whole answer and its Enter.
    EXPECT_EQ(terminal.keysLeft(), 0u);
}

TEST_F(WatchCommandsTest, AddListAndRemoveWatchpoints) {
    watch("internal:30:w == 5");
    EXPECT_EQ(lastMessage(), "Watchpoints: 1 internal:30:w==05");
    watch("bit:07");
    EXPECT_EQ(lastMessage(), "Watchpoints: 1 internal:30:w==05  2 bit:07");
    // Entries are compared by meaning, not spelling: i is short for internal, and 05 equals the 5
    // typed above, so this is entry 1 again.
    watch("i:30:w==05");
    EXPECT_EQ(lastMessage(), "Watchpoints: 1 internal:30:w==05  2 bit:07  Already set!");
    // The number is a place in the list, not an address. Once entry 1 is gone, bit:07 moves up and
    // becomes number 1.
    watch("-1");
    EXPECT_EQ(lastMessage(), "Watchpoints: 1 bit:07");
    watch("-5");
    EXPECT_EQ(lastMessage(), "Watchpoints: 1 bit:07") << "a number past the list removes nothing";
    watch("-*");
    EXPECT_EQ(lastMessage(), "Watchpoints:");
    EXPECT_TRUE(conditions().watchpoints.empty());
}

TEST_F(WatchCommandsTest, TextThatIsNoWatchpointSaysWhy) {
    // Addresses are hexadecimal, so 130 is past FF, the end of internal RAM.
    watch("internal:130");
    EXPECT_EQ(lastMessage(), "the watchpoint's address 130 is not in internal 00-FF");
    watch("code:10");
    // Too long for one line, it goes on on the next.
    EXPECT_TRUE(row(22).substr(1).starts_with("a watchpoint is SPACE:ADDR[:r|w][TEST] with SPACE internal")) << row(22);
    EXPECT_TRUE(lastMessage().ends_with("not \"code:10\"")) << lastMessage();
    EXPECT_TRUE(conditions().watchpoints.empty());
}

TEST_F(WatchCommandsTest, TheEleventhWatchpointIsRefused) {
    // The decimal digits 40 to 49 are read as hexadecimal 40 to 49: ten different addresses, so
    // none is turned away as already set.
    for (int i = 0; i < 10; ++i) watch("internal:" + std::to_string(40 + i));
    watch("internal:60");
    EXPECT_TRUE(lastMessage().ends_with("All used!")) << lastMessage();
    EXPECT_EQ(conditions().watchpoints.size(), watchpointSlots);
}

TEST_F(WatchCommandsTest, EscAtTheQuestionChangesNothing) {
    terminal.pushKeys("internal:30");
    terminal.pushKey(key::Esc);
    // Direct is also what an accepted watchpoint returns, so the empty list below is what shows
    // that the typed text was dropped.
    EXPECT_EQ(watchpointCommand(*session), CommandFinish::Direct);
    EXPECT_TRUE(conditions().watchpoints.empty());
}

TEST_F(WatchCommandsTest, AConditionSetsItsBreakpointAndGoesWithIt) {
    EXPECT_EQ(condition("100:A==0#2"), CommandFinish::Code);
    EXPECT_EQ(lastMessage(), "Conditions: 0100:A==00#2");
    EXPECT_TRUE(isBreakpoint(session->breakpoints, 0x0100));
    // Given again, the condition replaces the one it had.
    condition("100:R7>10");
    EXPECT_EQ(lastMessage(), "Conditions: 0100:R7>10");
    // Here the number after the minus is the breakpoint's address, unlike the list number that
    // removes a watchpoint.
    condition("-100");
    EXPECT_EQ(lastMessage(), "Conditions:");
    EXPECT_TRUE(isBreakpoint(session->breakpoints, 0x0100)) << "the breakpoint stays, plain";

    condition("200:[30]==FF");
    terminal.pushKeys("200");
    terminal.pushKey(key::Enter);
    removeBreakpointCommand(*session);
    EXPECT_TRUE(conditions().breakpoints.empty()) << "R takes the condition with the breakpoint";
    condition("300#3");
    // The y answers the question that killBreakpointsCommand asks before it clears the
    // breakpoints.
    terminal.pushKey('y');
    killBreakpointsCommand(*session);
    EXPECT_TRUE(conditions().breakpoints.empty()) << "and so does K";
}

// 0000 is a code address like the others, so neither setting nor removing may take it to mean no
// address.
TEST_F(WatchCommandsTest, AConditionAt0000SetsItsBreakpointThere) {
    EXPECT_EQ(condition("0:A==00#2"), CommandFinish::Code);
    EXPECT_EQ(lastMessage(), "Conditions: 0000:A==00#2");
    EXPECT_TRUE(isBreakpoint(session->breakpoints, 0x0000));
    condition("-0");
    EXPECT_EQ(lastMessage(), "Conditions:");
    EXPECT_TRUE(isBreakpoint(session->breakpoints, 0x0000)) << "the breakpoint stays, plain";
}

TEST_F(WatchCommandsTest, AConditionNeedsRoomForItsBreakpoint) {
    // Addresses 0001 to 000A fill all ten slots. A condition at 0200 would need an eleventh, and
    // its refusal must not leave a condition without a breakpoint.
    for (uint16_t a = 1; a <= 10; ++a) addBreakpoint(session->breakpoints, a);
    condition("200:A==0");
    EXPECT_TRUE(lastMessage().ends_with("All used!")) << lastMessage();
    EXPECT_TRUE(conditions().breakpoints.empty());
    // One of the ten takes a condition without a new slot.
    condition("5:A==0");
    EXPECT_EQ(lastMessage(), "Conditions: 0005:A==00");
}

// The prompts read every number by the one rule (cpu/hex_number.h): a 0x if
// the user likes and leading zeros, in a test's value as in an address.
TEST_F(WatchCommandsTest, PromptsReadEveryHexadecimalNumberByTheOneRule) {
    watch("internal:0x0030:w==0x0005");
    EXPECT_EQ(lastMessage(), "Watchpoints: 1 internal:30:w==05");
    condition("100:[0x30]!=000A");  // sixteen characters, all the field holds
    EXPECT_EQ(lastMessage(), "Conditions: 0100:[30]!=0A");
    // A test's value is one byte, so 0x100 is refused. The answer wraps, which is why its start is
    // looked for on row 22.
    watch("internal:30==0x100");
    EXPECT_TRUE(row(22).substr(1).starts_with("a watchpoint is SPACE:ADDR")) << "past FF: " << row(22);
}

}  // namespace
}  // namespace tarno::test

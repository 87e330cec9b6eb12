/*
 * Drives the commands that add, remove and kill breakpoints as a user would, and checks the
 * outcome both on the screen and in the session's table. The helpers queue the typed keys first
 * and then call the command, which reads them, changes the table and writes its list to the
 * message window. The order matters, as the command runs to its end within the call. Further tests
 * run a program into a breakpoint and look at the marks in the code window.
 */
#include "shell/breakpoint_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session_fixture.h"
#include "shell/command_loop.h"
#include "shell/run_control.h"

namespace tarno::test {
namespace {

class BreakpointCommandsTest : public SessionTest {
protected:
    void SetUp() override { start(); }
    BreakpointTable& table() { return session->breakpoints; }
    // The breakpoints held, in their order.
    std::vector<uint16_t> slots() {
        // Copied into a vector so that tests can compare it with a literal list.
        const auto held = activeBreakpoints(table());
        return {held.begin(), held.end()};
    }
    // The message window's interior on a row, blanks at the end dropped.
    std::string messageLine(int y) {
        // Columns 0 and 79 are left out as the frame. On a blank row find_last_not_of gives npos,
        // and npos + 1 wraps to 0, so the erase empties the whole text.
        std::string text = row(y).substr(1, 78);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    // The text is read as hexadecimal, so "100" means 0x0100. An empty string queues Enter alone,
    // which takes the pc.
    CommandFinish add(const std::string& typed) {
        terminal.pushKeys(typed);
        terminal.pushKey(key::Enter);
        return setBreakpointCommand(*session);
    }
    CommandFinish remove(const std::string& typed) {
        terminal.pushKeys(typed);
        terminal.pushKey(key::Enter);
        return removeBreakpointCommand(*session);
    }
};

TEST_F(BreakpointCommandsTest, AddAndRemoveKeepTheOrderOnTheBreakpointLine) {
    EXPECT_EQ(add("100"), CommandFinish::Code);
    // Messages fill rows 21, 22 and 23 in turn; from the fourth on the window scrolls and the
    // newest stays on row 23.
    EXPECT_EQ(messageLine(21), "Breakpoints: 0100");
    add("200");
    add("300");
    EXPECT_EQ(messageLine(23), "Breakpoints: 0100 0200 0300");
    EXPECT_EQ(remove("200"), CommandFinish::Code);
    EXPECT_EQ(messageLine(23), "Breakpoints: 0100 0300");
    EXPECT_EQ(messageLine(22), "Breakpoints: 0100 0200 0300") << "each command starts a line of its own";
    EXPECT_EQ(slots(), (std::vector<uint16_t>{0x0100, 0x0300}));
}

TEST_F(BreakpointCommandsTest, EnterTakesThePcAndASecondTimeIsAlreadySet) {
    session->machine->cpu.pc = 0x0123;
    add("");
    EXPECT_EQ(messageLine(21), "Breakpoints: 0123");
    add("");
    EXPECT_EQ(messageLine(22), "Breakpoints: 0123 Already set!");
    EXPECT_EQ(slots(), (std::vector<uint16_t>{0x0123}));
}

// Address 0 must not be mistaken for a free slot or for an empty answer.
TEST_F(BreakpointCommandsTest, ZeroIsABreakpointWhetherTypedOrThePc) {
    add("0");
    EXPECT_EQ(messageLine(21), "Breakpoints: 0000");
    session->machine->cpu.pc = 0x0000;
    add("");
    EXPECT_EQ(messageLine(22), "Breakpoints: 0000 Already set!");
    add("100");
    EXPECT_EQ(messageLine(23), "Breakpoints: 0000 0100");
    remove("");
    EXPECT_EQ(messageLine(23), "Breakpoints: 0100");
    EXPECT_EQ(messageLine(22), "Breakpoints: 0000 0100");
    EXPECT_EQ(slots(), (std::vector<uint16_t>{0x0100}));
}

// The reset vector, where a jump to 0 restarts the program.
TEST_F(BreakpointCommandsTest, ARunStopsAtABreakpointAt0000) {
    // The jump's offset 0xFD is -3, counted from the address after the instruction: 3 - 3 = 0.
    const uint8_t restart[] = {0x00, 0x80, 0xFD};  // NOP; SJMP 0000
    for (uint16_t at = 0; at < sizeof restart; ++at) (*session->machine->program)[at] = restart[at];
    add("0");
    const RunResult run = runProgram(*session, 100);
    EXPECT_EQ(run.stop, RunStop::Breakpoint);
    // The breakpoint at the starting pc does not stop the run before it begins: the NOP and the
    // SJMP execute, and the return to 0000 stops it.
    EXPECT_EQ(run.executed, 2u);
    EXPECT_EQ(session->machine->cpu.pc, 0x0000);
}

TEST_F(BreakpointCommandsTest, AddressesShowInUpperCase) {
    add("a00");
    EXPECT_EQ(messageLine(21), "Breakpoints: 0A00");
}

TEST_F(BreakpointCommandsTest, AnEleventhAnswersAllUsedWithoutAsking) {
    // Ten breakpoints fill the table; "a" is the tenth, shown as 000A.
    for (const char* a : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "a"}) add(a);
    EXPECT_EQ(setBreakpointCommand(*session), CommandFinish::Refresh);
    EXPECT_EQ(terminal.keysLeft(), 0u);
    EXPECT_EQ(messageLine(23), "Breakpoints: 0001 0002 0003 0004 0005 0006 0007 0008 0009 000A All used!");
}

TEST_F(BreakpointCommandsTest, EscAtTheQuestionChangesNothing) {
    add("100");
    // The digit typed before Esc must be dropped, not taken as address 0002.
    terminal.pushKeys("2");
    terminal.pushKey(key::Esc);
    EXPECT_EQ(setBreakpointCommand(*session), CommandFinish::Direct);
    terminal.pushKey(key::Esc);
    EXPECT_EQ(removeBreakpointCommand(*session), CommandFinish::Direct);
    EXPECT_EQ(slots(), (std::vector<uint16_t>{0x0100}));
}

TEST_F(BreakpointCommandsTest, RemovingAnAddressNotSetSaysNothing) {
    add("100");
    remove("200");
    EXPECT_EQ(messageLine(22), "Breakpoints: 0100");
    session->machine->cpu.pc = 0x0100;
    remove("");
    // The list is now empty, and messageLine has dropped the blanks after the colon.
    EXPECT_EQ(messageLine(23), "Breakpoints:");
}

TEST_F(BreakpointCommandsTest, KillClearsOnlyAfterYes) {
    add("100");
    add("200");
    // Neither a no nor Esc may touch the table.
    for (KeyCode answer : {KeyCode{'n'}, key::Esc}) {
        terminal.pushKey(answer);
        EXPECT_EQ(killBreakpointsCommand(*session), CommandFinish::Direct);
        EXPECT_EQ(breakpointCount(table()), 2u);
    }
    terminal.pushKey('y');
    EXPECT_EQ(killBreakpointsCommand(*session), CommandFinish::Code);
    EXPECT_TRUE(slots().empty());
    EXPECT_EQ(messageLine(23), "Breakpoints:");
}

TEST_F(BreakpointCommandsTest, TheCodeWindowMarksTheLinesAfterEachChange) {
    // Over memory of NOPs the line of address n is row n + 1.
    terminal.pushKeys("7");
    terminal.pushKey(key::Enter);
    // Going through runCommand by the command's letter covers the redraw of the code window too.
    // Address 7 stands on row 8, with its mark in column 41.
    EXPECT_TRUE(runCommand(*session, 'b'));
    EXPECT_EQ(row(8).substr(41, 1), "*");
    EXPECT_EQ(row(7).substr(41, 1), " ");
    EXPECT_EQ(row(1).substr(41, 1), " ") << "a free slot marks the line of 0000";
    terminal.pushKeys("7");
    terminal.pushKey(key::Enter);
    EXPECT_TRUE(runCommand(*session, 'r'));
    EXPECT_EQ(row(8).substr(41, 1), " ");
}

TEST_F(BreakpointCommandsTest, TheQuestionsNameWhatEnterKeeps) {
    // No keys are queued, so the command is held at its question while row 11 still shows it.
    freezeWhenKeysRunOut([&] { setBreakpointCommand(*session); });
    EXPECT_NE(row(11).find("Add breakpoint at (CR=PC)? "), std::string::npos);
    freezeWhenKeysRunOut([&] { removeBreakpointCommand(*session); });
    EXPECT_NE(row(11).find("Remove breakpoint at (CR=PC)? "), std::string::npos);
}

}  // namespace
}  // namespace tarno::test

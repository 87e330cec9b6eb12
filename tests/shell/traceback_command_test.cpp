/*
 * Exercises the traceback viewer, which walks back through the addresses of executed instructions
 * and moves the PC to the one shown. A test first steps a small loop to fill the history, then
 * queues keys and runs the viewer. When the keys run out the viewer is still open, so its line and
 * the PC belong to the last position; with Esc it closes and the PC returns to where it was.
 * Position 0 is the current PC, and higher positions are older.
 */
#include "shell/view_commands.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "session_fixture.h"
#include "shell/run_control.h"

namespace tarno::test {
namespace {

class TracebackCommandTest : public SessionTest {
protected:
    void SetUp() override {
        start();
        // 0000: SJMP 0010; 0010: NOP; 0011: SJMP 0010.
        code(0x0000, {0x80, 0x0E});
        // The jump's offset FD is -3, counted from 0013, which gives 0010. From the start, the PC
        // is at 0010 after an odd number of steps and at 0011 after an even one.
        code(0x0010, {0x00, 0x80, 0xFD});
    }
    Machine& machine() { return *session->machine; }
    void code(uint16_t at, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) (*machine().program)[at++] = b;
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) stepOnce(*session);
    }
    void keys(std::initializer_list<KeyCode> list) {
        for (KeyCode k : list) terminal.pushKey(k);
    }
    // The viewer's line, as the last screen shows it.
    std::string viewerText() { return shownAt(52, 15, 24); }
    // Runs the viewer until the keys run out; the PC then is the address at
    // the position shown.
    void viewUntilKeysRunOut() { freezeWhenKeysRunOut([&] { tracebackCommand(*session); }); }
};

TEST_F(TracebackCommandTest, OpensAtPositionZeroOnTheCurrentPc) {
    steps(2);
    viewUntilKeysRunOut();
    EXPECT_EQ(viewerText(), "Traceback position:    0");
    EXPECT_EQ(shownAt(51, 14, 1), "+");
    EXPECT_EQ(shownAt(76, 16, 1), "+");
    EXPECT_EQ(machine().cpu.pc, 0x0011);
}

TEST_F(TracebackCommandTest, UpShowsTheJumpNotTheByteBeforeItsTarget) {
    steps(2);  // SJMP at 0000, NOP at 0010
    // Position 1 is the NOP at 0010 and position 2 the jump at 0000. Going back by address instead
    // of by history would land on 000F.
    keys({key::Up, key::Up});
    viewUntilKeysRunOut();
    EXPECT_EQ(viewerText(), "Traceback position:    2");
    EXPECT_EQ(machine().cpu.pc, 0x0000);
}

TEST_F(TracebackCommandTest, EscPutsThePcBackAndRedrawsNothingElse) {
    steps(3);
    keys({key::Up, key::PgUp, key::Esc});
    EXPECT_EQ(tracebackCommand(*session), CommandFinish::Direct);
    EXPECT_EQ(machine().cpu.pc, 0x0010);
    EXPECT_EQ(session->console.activeWindow(), session->windows.messages);
    // Three steps leave the PC at 0010, and this slot holds that same address, the one position 0
    // shows.
    EXPECT_EQ(machine().trace.entries[machine().trace.next], 0x0010) << "the slot the next step records into";
}

TEST_F(TracebackCommandTest, SearchesFindTheSameInstructionOneIterationApart) {
    steps(7);  // 0000, then 0010 0011 three times: PC 0010
    // Position 0 is 0010; F3 and Enter find it one iteration earlier (2), again (4).
    keys({key::F3, key::Enter});
    viewUntilKeysRunOut();
    EXPECT_EQ(viewerText(), "Traceback position:    2");
    terminal.setIdleLimit(10000);
    // Two searches back and one forward: 0 to 2 to 4, then to 2 again. Enter alone accepts the
    // address offered, so nothing is typed.
    keys({key::F3, key::Enter, key::F3, key::Enter, key::F4, key::Enter});
    viewUntilKeysRunOut();
    EXPECT_EQ(viewerText(), "Traceback position:    2");
    EXPECT_EQ(machine().cpu.pc, 0x0010);
}

TEST_F(TracebackCommandTest, ASearchThatFailsSaysSoAndKeepsThePosition) {
    steps(3);
    // Up moves to position 1 first, so a failed search that fell back to 0 would be noticed. The
    // address is typed in small letters and reported in capitals.
    keys({key::Up, key::F3, '1', '2', 'a', 'b', key::Enter});
    viewUntilKeysRunOut();
    EXPECT_EQ(viewerText(), "Traceback position:    1");
    EXPECT_EQ(row(21).substr(1, 15), "12AB: Not found");
}

TEST_F(TracebackCommandTest, NewPositionTakesOnlyPositionsThatExist) {
    struct Case {
        std::string typed;
        std::string shown;
    };
    // 4095 is the last position and 4096 is refused. The viewer opens at 0 each time, so the
    // refused and the empty entry both show 0 although the first case ended at 10.
    for (const Case& c : {Case{"10", "  10"}, Case{"4096", "   0"}, Case{"", "   0"}, Case{"4095", "4095"}}) {
        terminal.setIdleLimit(10000);
        keys({key::F2});
        terminal.pushKeys(c.typed);
        keys({key::Enter});
        viewUntilKeysRunOut();
        EXPECT_EQ(viewerText(), "Traceback position: " + c.shown) << c.typed;
    }
}

TEST_F(TracebackCommandTest, PositionsBeyondTheHistoryShowAddressZero) {
    steps(2);
    // Home goes to the oldest position even though only two steps were recorded; the slots never
    // filled read as 0000, and the PC follows them.
    keys({key::Home});
    viewUntilKeysRunOut();
    EXPECT_EQ(viewerText(), "Traceback position: 4095");
    EXPECT_EQ(machine().cpu.pc, 0x0000);
}

TEST_F(TracebackCommandTest, F1ShowsTheTracebackCommands) {
    keys({key::F1});
    viewUntilKeysRunOut();
    // The whole screen is searched, so the test does not depend on where the help page places its
    // lines.
    EXPECT_NE(terminal.dump().find("Traceback commands"), std::string::npos);
    EXPECT_NE(terminal.dump().find("Esc  - Terminate TRACEBACK"), std::string::npos);
}

}  // namespace
}  // namespace tarno::test

#include "shell/history_commands.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "session_fixture.h"
#include "shell/command_loop.h"
#include "cpu/machine_copy.h"
#include "shell/run_commands.h"

namespace tarno::test {
namespace {

class HistoryCommandTest : public SessionTest {
protected:
    void SetUp() override {
        start();
        // INC 30 three times, then SJMP to itself.
        uint16_t at = 0;
        for (uint8_t b : {0x05, 0x30, 0x05, 0x30, 0x05, 0x30, 0x80, 0xFE}) (*machine().program)[at++] = b;
    }
    Machine& machine() { return *session->machine; }
    void press(KeyCode k, int times = 1) {
        for (int i = 0; i < times; ++i) executeCommand(*session, k);
    }
    bool messagesShow(const std::string& text) {
        for (int y = 18; y < 25; ++y) {
            if (row(y).find(text) != std::string::npos) return true;
        }
        return false;
    }
};

TEST_F(HistoryCommandTest, BackspaceStepsBackThroughStepsAndChangesByHand) {
    press(' ', 2);
    ASSERT_EQ(machine().iram[0x30], 2);
    machine().iram[0x31] = 0x77;  // as the editor would
    press(' ');
    EXPECT_EQ(machine().iram[0x30], 3);
    press(key::Backspace);
    EXPECT_EQ(machine().cpu.pc, 0x0004);
    EXPECT_EQ(machine().iram[0x30], 2);
    EXPECT_EQ(machine().iram[0x31], 0x77);  // changed before this count
    press(key::Backspace, 2);
    EXPECT_EQ(machine().cpu.pc, 0x0000);
    EXPECT_EQ(machine().iram[0x30], 0);
    EXPECT_EQ(machine().iram[0x31], 0x00);  // not yet changed
    press(key::Backspace);
    EXPECT_TRUE(messagesShow("No earlier instruction: the history starts here"));
    // Forward again: the change by hand comes back at its count.
    press(' ', 2);
    EXPECT_EQ(machine().iram[0x31], 0x77);
    EXPECT_EQ(machine().trace.next, 2u);
}

TEST_F(HistoryCommandTest, UGoesBackToTheLastBreakpointHit) {
    terminal.pushKey('4');
    terminal.pushKey(key::Enter);
    executeCommand(*session, 'B');
    press(' ', 3);
    press('X');
    EXPECT_EQ(machine().cpu.pc, 0x0004);
    EXPECT_EQ(machine().iram[0x30], 2);
    EXPECT_TRUE(messagesShow("Back at the breakpoint at 0004, 1 instruction back"));
}

TEST_F(HistoryCommandTest, GoingBackIsRefusedWithHardwareEmulationOn) {
    press(' ', 2);
    machine().hardwareEmulation = true;
    press(key::Backspace);
    EXPECT_TRUE(messagesShow("Cannot step back: hardware emulation is on"));
    EXPECT_EQ(machine().cpu.pc, 0x0004);
    press('X');
    EXPECT_EQ(machine().cpu.pc, 0x0004);
    machine().hardwareEmulation = false;
    session->serialPort.physicalSerial = true;
    press(key::Backspace);
    EXPECT_TRUE(messagesShow("Cannot step back: the serial port is a PC port"));
    EXPECT_EQ(machine().cpu.pc, 0x0004);
}

// Timed mode paces typed keys from a queue of the serial port's that the
// record does not hold: once one went to the program, going back is refused.
TEST_F(HistoryCommandTest, GoingBackIsRefusedInTimedModeOnceKeysWentToTheProgram) {
    machine().timed.on = true;
    press(' ', 2);
    press(key::Backspace);
    EXPECT_EQ(machine().cpu.pc, 0x0002) << "without keys timed mode steps back";
    session->runControl.keysDelivered = 1;
    press(key::Backspace);
    EXPECT_TRUE(messagesShow("Cannot step back: keys went to the program in timed mode"));
    EXPECT_EQ(machine().cpu.pc, 0x0002);
}

// Keys typed during a G run are recorded at the instruction the program got
// each one: made again from the start, the run ends as it did.
TEST_F(HistoryCommandTest, KeysTypedDuringARunComeAgainWhenItIsMadeAgain) {
    // wait: JNB RI,wait; MOV A,SBUF; CLR RI; MOV SBUF,A; SJMP wait
    uint16_t at = 0;
    for (uint8_t b : {0x30, 0x98, 0xFD, 0xE5, 0x99, 0xC2, 0x98, 0xF5, 0x99, 0x80, 0xF5}) (*machine().program)[at++] = b;
    // Each key is typed once the program has echoed the one before, and the
    // run is ended once it has echoed both, however slowly the host runs it.
    const auto echoed = [this](uint64_t n) { return [this, n] { return session->serialPort.written >= n; }; };
    terminal.pushKey(key::Enter);
    terminal.pushKey('h');
    terminal.pushPauseUntil(echoed(1));
    terminal.pushKey('i');
    terminal.pushPauseUntil(echoed(2));
    for (KeyCode k : {key::Esc, key::Home, key::Enter}) terminal.pushKey(k);  // End simulation
    goCommand(*session);
    const uint64_t given = session->runControl.keysDelivered;
    ASSERT_EQ(given, 2u);
    EXPECT_EQ(machine().cpu.a, 'i');
    RunHistory& history = session->history;
    const uint64_t end = history.now();
    const MachineImage atTheEnd = captureMachine(machine());
    history.moveTo(machine(), portCounters(*session), 0);
    // Before the first instruction: a key typed ahead is already in SBUF there.
    EXPECT_EQ(machine().cpu.a, 0);
    EXPECT_EQ(machine().cpu.pc, 0x0000);
    EXPECT_EQ(session->serialPort.written, 0u);
    history.moveTo(machine(), portCounters(*session), end);
    EXPECT_TRUE(sameMachine(machine(), atTheEnd));
    EXPECT_EQ(session->runControl.keysDelivered, given);
    EXPECT_EQ(session->serialPort.written, given);
}

}  // namespace
}  // namespace tarno::test

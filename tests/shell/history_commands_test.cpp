#include "shell/history_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "session_fixture.h"
#include "shell/command_loop.h"
#include "cpu/machine_copy.h"
#include "cpu/sfr_addresses.h"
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

// In timed mode a typed key waits in the serial port's queue until the
// receiver starts a frame for it: the record holds it at the instruction it
// was queued, the queue goes back and forth with the machine, and a run
// made again gives it to the receiver at the same cycle.
TEST_F(HistoryCommandTest, KeysTypedInTimedModeComeAgainThroughTheReceiversQueue) {
    machine().timed.on = true;
    uint16_t at = 0;
    for (uint8_t b : {
             0x75, 0x89, 0x20,  // 0000 MOV TMOD,#20
             0x75, 0x8D, 0xFD,  // 0003 MOV TH1,#FD (9600 baud)
             0xD2, 0x8E,        // 0006 SETB TR1
             0x75, 0x98, 0x50,  // 0008 MOV SCON,#50
             0x78, 0x30,        // 000B MOV R0,#30
             0x30, 0x98, 0xFD,  // 000D JNB RI,000D
             0xE5, 0x99,        // 0010 MOV A,SBUF
             0xC2, 0x98,        // 0012 CLR RI
             0xF6,              // 0014 MOV @R0,A
             0x08,              // 0015 INC R0
             0xF5, 0x99,        // 0016 MOV SBUF,A
             0xB8, 0x32, 0xF2,  // 0018 CJNE R0,#32,000D
             0xA5,              // 001B two keys taken: stop
         })
        (*machine().program)[at++] = b;
    const auto echoed = [this](uint64_t n) { return [this, n] { return session->serialPort.written >= n; }; };
    terminal.pushKey(key::Enter);
    terminal.pushKey('h');
    terminal.pushPauseUntil(echoed(1));
    terminal.pushKey('i');
    goCommand(*session);
    ASSERT_EQ(machine().cpu.pc, 0x001B);
    ASSERT_EQ(session->runControl.keysDelivered, 2u);
    ASSERT_EQ(machine().iram[0x31], 'i');
    RunHistory& history = session->history;
    const uint64_t end = history.now();
    const MachineImage atTheEnd = captureMachine(machine());

    const auto moveTo = [&](uint64_t count) { history.moveTo(machine(), portCounters(*session), count); };
    // The first instruction count by which n keys had been typed.
    const auto typedBy = [&](uint64_t n) {
        moveTo(0);
        if (session->runControl.keysDelivered >= n) return uint64_t{0};
        uint64_t before = 0, typed = end;
        while (typed - before > 1) {
            const uint64_t middle = before + (typed - before) / 2;
            moveTo(middle);
            (session->runControl.keysDelivered < n ? before : typed) = middle;
        }
        return typed;
    };
    // Each key waits in the queue where it was typed, not yet in SBUF; from
    // there a G run takes it, and the next one, as the first run did, and
    // stops on the A5 with the same machine.
    struct Waiting {
        uint64_t count;
        uint8_t key;
        uint8_t taken;  // internal 30 by then
    };
    for (const Waiting w : {Waiting{typedBy(1), 'h', 0}, Waiting{typedBy(2), 'i', 'h'}}) {
        moveTo(w.count);
        EXPECT_EQ(session->serialPort.timedKeys, std::deque<uint8_t>{w.key}) << w.key;
        EXPECT_EQ(machine().sfr.at(sfr::SCON) & sfr::RI, 0) << w.key;
        EXPECT_EQ(machine().iram[0x30], w.taken) << w.key;
        EXPECT_EQ(session->serialPort.written, w.taken == 0 ? 0u : 1u) << w.key;
        // A run made wrongly would not stop there: it is ended once past the
        // first one's cycles. After a right one those keys are dropped.
        bool ran = false;
        terminal.pushKey(key::Enter);
        terminal.pushPauseUntil([&] { return ran || machine().timed.cycles > atTheEnd.timed.cycles; });
        for (KeyCode k : {key::Esc, key::Home, key::Enter}) terminal.pushKey(k);  // End simulation
        goCommand(*session);
        ran = true;
        session->console.dropWaitingKeys();
        EXPECT_EQ(history.now(), end) << w.key;
        EXPECT_TRUE(sameMachine(machine(), atTheEnd)) << w.key;
        EXPECT_EQ(session->runControl.keysDelivered, 2u) << w.key;
        EXPECT_EQ(session->serialPort.written, 2u) << w.key;
        EXPECT_TRUE(session->serialPort.timedKeys.empty()) << w.key;
        EXPECT_EQ(terminal.keysLeft(), 0u) << w.key;
    }
}

// A key the timed receiver never took (it is off here) is dropped at the
// stop: going back and forward again does not bring it back.
TEST_F(HistoryCommandTest, AKeyTheTimedReceiverNeverTookStaysGoneAfterGoingBack) {
    machine().timed.on = true;
    uint16_t at = 0;
    for (uint8_t b : {
             0x75, 0x89, 0x20,  // 0000 MOV TMOD,#20
             0x75, 0x8D, 0xFD,  // 0003 MOV TH1,#FD
             0xD2, 0x8E,        // 0006 SETB TR1 (the receiver stays off)
             0x05, 0x30,        // 0008 INC 30h
             0x80, 0xFC,        // 000A SJMP 0008
         })
        (*machine().program)[at++] = b;
    terminal.pushKey(key::Enter);
    terminal.pushKey('k');
    // Ended once the key has gone to the program and the run has gone on a while.
    terminal.pushPauseUntil([this] { return session->runControl.keysDelivered >= 1 && machine().timed.cycles >= 2000; });
    for (KeyCode k : {key::Esc, key::Home, key::Enter}) terminal.pushKey(k);  // End simulation
    goCommand(*session);
    ASSERT_EQ(session->runControl.keysDelivered, 1u);
    EXPECT_TRUE(messagesShow("1 key typed during the run was not taken by the program"));
    ASSERT_TRUE(session->serialPort.timedKeys.empty());
    RunHistory& history = session->history;
    const uint64_t end = history.now();
    const MachineImage atTheEnd = captureMachine(machine());
    // Before the stop the key, once typed, waits in the queue.
    ASSERT_GT(end, 0u);
    for (const uint64_t count : {uint64_t{0}, end / 2, end - 1}) {
        history.moveTo(machine(), portCounters(*session), count);
        EXPECT_EQ(session->serialPort.timedKeys.size(), session->runControl.keysDelivered) << count;
    }
    history.moveTo(machine(), portCounters(*session), end);
    EXPECT_TRUE(sameMachine(machine(), atTheEnd));
    EXPECT_EQ(session->runControl.keysDelivered, 1u);
    EXPECT_TRUE(session->serialPort.timedKeys.empty()) << "the dropped key came back";
}

// X with a condition set: the hit two instructions back is the one found,
// then each hit before it in turn.
TEST_F(HistoryCommandTest, XWithAConditionFindsTheHitTwoInstructionsBack) {
    // MOV R7,#10; L: CPL C; DJNZ R7,L; A5
    uint16_t at = 0;
    for (uint8_t b : {0x7F, 0x0A, 0xB3, 0xDF, 0xFD, 0xA5}) (*machine().program)[at++] = b;
    terminal.pushKeys("15");
    terminal.pushKey(key::Enter);
    goCommand(*session);
    ASSERT_EQ(machine().cpu.pc, 0x0002);
    ASSERT_EQ(machine().iram[7], 3);
    terminal.pushKeys("0002:R7!=00");
    terminal.pushKey(key::Enter);
    executeCommand(*session, 'H');
    for (const uint8_t r7 : {4, 5, 6}) {
        press('X');
        EXPECT_TRUE(messagesShow("Back at the breakpoint at 0002, 2 instructions back")) << "R7 " << int{r7};
        EXPECT_EQ(machine().iram[7], r7);
    }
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

// After going back, a G run without limit gives the program the keys the
// record holds, each at its instruction, before it waits for a new one.
TEST_F(HistoryCommandTest, AGoRunAfterGoingBackReplaysTheRecordedKeysBeforeItWaits) {
    // wait: JNB RI,wait; MOV A,SBUF; CLR RI; MOV SBUF,A; SJMP wait
    uint16_t at = 0;
    for (uint8_t b : {0x30, 0x98, 0xFD, 0xE5, 0x99, 0xC2, 0x98, 0xF5, 0x99, 0x80, 0xF5}) (*machine().program)[at++] = b;
    // Each key comes once the program has taken the one before and the run
    // sleeps, waiting for input; the keys it had by each sleep.
    std::string toType = "hi";
    std::vector<uint64_t> keysBySleep;
    terminal.whenIdle = [&](int) {
        keysBySleep.push_back(session->runControl.keysDelivered);
        if (toType.empty()) {
            for (KeyCode k : {key::Esc, key::Home, key::Enter}) terminal.pushKey(k);  // End simulation
            return;
        }
        terminal.pushKey(static_cast<uint8_t>(toType.front()));
        toType.erase(0, 1);
    };
    terminal.pushKey(key::Enter);
    goCommand(*session);
    ASSERT_EQ(keysBySleep, (std::vector<uint64_t>{0, 1, 2}));
    ASSERT_EQ(session->serialPort.written, 2u);
    ASSERT_EQ(machine().cpu.a, 'i');

    press('X');
    ASSERT_TRUE(messagesShow("No breakpoint in the history: back at its start"));
    ASSERT_EQ(session->serialPort.written, 0u);
    ASSERT_EQ(session->runControl.keysDelivered, 0u);

    keysBySleep.clear();
    terminal.pushKey(key::Enter);
    goCommand(*session);
    EXPECT_EQ(keysBySleep, (std::vector<uint64_t>{2})) << "the run slept before the recorded keys came";
    EXPECT_EQ(session->serialPort.written, 2u);
    EXPECT_EQ(machine().cpu.a, 'i');
}

// A search back that goes on long shows how far it has gone on one line of
// the message window, which its answer then takes over; Esc ends it with
// the machine where it was, for X and for F4 alike.
class LongSearchTest : public HistoryCommandTest {
protected:
    void SetUp() override {
        HistoryCommandTest::SetUp();
        // Reports every 100 instructions, over a record of 5000 (the SJMP to itself
        // going round): the searches below give many of them.
        session->history = RunHistory(HistoryBounds{std::size_t{64} << 20, uint64_t{1} << 23, 100});
        terminal.pushKeys("5000");
        terminal.pushKey(key::Enter);
        goCommand(*session);
    }
    // The clock moves 200 ms at each look and notes the message window's rows
    // as they are: the first report is quiet, the ones from the half second on show.
    void noteTheRowsAtEachLook() {
        session->searchTiming.now = [&] {
            for (int y = 18; y < 25; ++y) seen.push_back(terminal.text(y));
            clock += std::chrono::milliseconds(200);
            return clock;
        };
    }
    int rowShowing(const std::string& text) {
        for (int y = 18; y < 25; ++y)
            if (row(y).find(text) != std::string::npos) return y;
        return -1;
    }
    std::vector<std::string> seen;
    std::chrono::steady_clock::time_point clock{};
};

TEST_F(LongSearchTest, XShowsItsProgressAndThenItsAnswerOnTheSameLine) {
    noteTheRowsAtEachLook();
    press('X');
    std::vector<uint64_t> shown;
    for (const std::string& line : seen) {
        const std::size_t at = line.find("Searching back: ");
        if (at == std::string::npos) continue;
        EXPECT_NE(line.find(" instructions looked through, Esc ends it"), std::string::npos) << line;
        const uint64_t n = std::stoull(line.substr(at + 16));
        if (shown.empty() || shown.back() != n) shown.push_back(n);
    }
    ASSERT_GE(shown.size(), 3u) << "no progress was shown while the search went on";
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_EQ(shown.front() % 100, 0u);
    EXPECT_EQ(rowShowing("Searching back"), -1) << "the answer did not replace the progress";
    EXPECT_NE(rowShowing("No breakpoint in the history: back at its start, 5000 instructions back"), -1);
    EXPECT_EQ(machine().cpu.pc, 0x0000);
}

TEST_F(LongSearchTest, EscEndsXAndTheMachineStaysWhereItWas) {
    const MachineImage before = captureMachine(machine());
    terminal.pushKey(key::Esc);
    terminal.pushKey(' ');
    press('X');
    EXPECT_NE(rowShowing("Search back ended by Esc after 100 instructions: nothing changed"), -1);
    EXPECT_EQ(session->history.now(), 5000u);
    EXPECT_TRUE(sameMachine(machine(), before));
    EXPECT_EQ(terminal.keysLeft() + (session->console.keysPending() ? 1 : 0), 1u) << "the key after the Esc stays for the commands";
    // Nothing was lost: the search, made again, goes to the start.
    session->console.dropWaitingKeys();
    press('X');
    EXPECT_NE(rowShowing("No breakpoint in the history: back at its start, 5000 instructions back"), -1);
}

TEST_F(LongSearchTest, EscEndsWhoWroteAndTheMachineStaysWhereItWas) {
    const MachineImage before = captureMachine(machine());
    terminal.pushKey(key::Esc);
    EXPECT_EQ(lastWriterAnswer(*session, MemorySpace::Internal, 0x0031),
              "Who wrote 0031: search ended by Esc after 100 instructions");
    EXPECT_EQ(session->history.now(), 5000u);
    EXPECT_TRUE(sameMachine(machine(), before));
    EXPECT_EQ(lastWriterAnswer(*session, MemorySpace::Internal, 0x0030), "0004 wrote 0030, 4998 instructions ago");
}

// F4 before the first instruction: a byte an editor changed was changed by
// hand; one that nothing changed, by no instruction since none has run.
TEST_F(HistoryCommandTest, WhoWroteBeforeTheFirstInstructionTellsAChangeByHand) {
    machine().iram[0x40] = 0x99;  // as the editor would
    EXPECT_EQ(lastWriterAnswer(*session, MemorySpace::Internal, 0x0040),
              "0040 was changed by hand before the first instruction");
    EXPECT_EQ(lastWriterAnswer(*session, MemorySpace::Internal, 0x0041), "No instruction wrote 0041: none has run yet");
    press(' ');
    machine().iram[0x41] = 0x01;
    EXPECT_EQ(lastWriterAnswer(*session, MemorySpace::Internal, 0x0041),
              "0041 was changed by hand after the last instruction");
    EXPECT_EQ(lastWriterAnswer(*session, MemorySpace::Internal, 0x0040), "0040 was changed by hand 1 instruction ago");
}

}  // namespace
}  // namespace tarno::test

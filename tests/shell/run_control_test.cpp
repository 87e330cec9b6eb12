#include "shell/run_control.h"

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <regex>
#include <string>

#include "cpu/sfr_addresses.h"
#include "io/serial_port.h"
#include "session_fixture.h"
#include "shell/history_commands.h"
#include "shell/run_commands.h"

namespace tarno::test {
namespace {

constexpr uint8_t nop = 0x00;
constexpr uint8_t undefined = 0xA5;
// In a key list: nothing more has come yet; what follows is typed later.
constexpr KeyCode pause = key::None;
// SJMP to itself.
constexpr std::initializer_list<uint8_t> loopHere = {0x80, 0xFE};

class RunControlTest : public SessionTest {
protected:
    void SetUp() override { start(); }
    Machine& machine() { return *session->machine; }
    void code(uint16_t at, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) (*machine().program)[at++] = b;
    }
    void keys(std::initializer_list<KeyCode> list) {
        for (KeyCode k : list) terminal.pushKey(k);
    }
    // A line of the message window, with the time a G run took, which no two
    // runs share, written as #.
    std::string messageLine(int y) {
        std::string line = std::regex_replace(row(y).substr(1, 78), std::regex(" in [0-9]+\\.[0-9]{3} m?s"), " in #");
        return line.append(78 - line.size(), ' ');
    }
    // The message window's line of the run: the one after "Press F1 for help".
    std::string runLine() { return messageLine(21); }
    // The line of a run whose length the test does not know, as a pattern.
    bool runLineMatches(const std::string& pattern) { return std::regex_match(runLine(), std::regex(pattern + " *")); }
    uint8_t sbuf() { return machine().sfr.at(sfr::SBUF); }
    bool ri() { return (machine().sfr.at(sfr::SCON) & sfr::RI) != 0; }
    void breakpointAt(uint16_t address) { ASSERT_EQ(addBreakpoint(session->breakpoints, address), AddBreakpoint::Added); }
    static std::string padded(std::string text) { return text.append(78 - text.size(), ' '); }
};

TEST_F(RunControlTest, CountedRunsExecuteExactlyTheCount) {
    struct Case {
        std::string typed;
        uint16_t pc;
    };
    for (const Case& c : {Case{"1", 0x0001}, Case{"5", 0x0005}, Case{"0", 0x0000}, Case{"300", 0x012C}}) {
        machine().cpu.pc = 0x0000;
        machine().trace = TraceBuffer{};
        terminal.pushKeys(c.typed);
        terminal.pushKey(key::Enter);
        EXPECT_EQ(goCommand(*session), CommandFinish::Refresh);
        EXPECT_EQ(machine().cpu.pc, c.pc) << c.typed;
        EXPECT_EQ(machine().trace.next, c.pc) << c.typed << ": instructions recorded";
    }
    // The last run, 300 instructions from 0000 over NOPs, scrolled the others up.
    EXPECT_EQ(messageLine(23), padded("Executing at 0000, Stopped at 012C after 300 instructions in #"));
    EXPECT_EQ(messageLine(22), padded("Executing at 0000, Stopped at 0000 after 0 instructions in #")) << "G 0 runs nothing";
    EXPECT_EQ(messageLine(20), padded("Executing at 0000, Stopped at 0001 after 1 instruction in #"));
    EXPECT_EQ(terminal.shown().cursorShape, CursorShape::Hidden);
}

TEST_F(RunControlTest, EscAtTheCountPromptRunsNothingAndWritesNothing) {
    keys({'5', key::Esc});
    EXPECT_EQ(goCommand(*session), CommandFinish::Refresh);
    EXPECT_EQ(machine().cpu.pc, 0x0000);
    EXPECT_EQ(runLine(), std::string(78, ' '));
}

TEST_F(RunControlTest, ARunStartingOnABreakpointGoesOnUntilItComesBack) {
    code(0x0100, {nop, nop, 0x80, 0xFC});  // NOP, NOP, SJMP 0100
    machine().cpu.pc = 0x0100;
    breakpointAt(0x0100);
    keys({key::Enter});
    goCommand(*session);
    EXPECT_EQ(machine().cpu.pc, 0x0100);
    EXPECT_EQ(machine().trace.next, 3) << "NOP, NOP, SJMP";
    EXPECT_EQ(runLine(), padded("Executing at 0100, Stopped at 0100 after 3 instructions in #"));
}

TEST_F(RunControlTest, ABreakpointEndsACountedRunBeforeItsCount) {
    breakpointAt(0x0003);
    keys({'1', '0', key::Enter});
    goCommand(*session);
    EXPECT_EQ(machine().cpu.pc, 0x0003);
}

TEST_F(RunControlTest, TheEndMarkIsNoBreakpointAtZero) {
    // A loop through 0000 with a breakpoint elsewhere must not stop at 0000.
    code(0x0000, {nop, 0x80, 0xFD});  // NOP, SJMP 0000
    breakpointAt(0x0200);
    keys({'9', key::Enter});
    goCommand(*session);
    EXPECT_EQ(machine().trace.next, 9);
}

TEST_F(RunControlTest, AnUndefinedOpcodeStopsTheRunOnIt) {
    code(0x0000, {nop, nop, undefined});
    keys({key::Enter});
    goCommand(*session);
    EXPECT_EQ(machine().cpu.pc, 0x0002);
    EXPECT_EQ(runLine(), padded("Executing at 0000, Stopped at 0002 after 2 instructions in #"))
        << "the A5 is not executed";
}

TEST_F(RunControlTest, SerialOutputStandsBetweenTheTwoTexts) {
    code(0x0000, {0x75, 0x99, 'H', 0x75, 0x99, 'i', undefined});  // MOV SBUF,#'H'; MOV SBUF,#'i'
    keys({key::Enter});
    goCommand(*session);
    EXPECT_EQ(runLine(), padded("Executing at 0000Hi, Stopped at 0006 after 2 instructions in #"));
}

TEST_F(RunControlTest, KeysTypedDuringARunAreReceivedAndEscEndsIt) {
    code(0x0000, loopHere);
    // Enter at the prompt; x during the run; later Esc and Enter on "End simulation".
    keys({key::Enter, 'x', pause, key::Esc, key::Enter});
    goCommand(*session);
    EXPECT_EQ(sbuf(), 0x78);
    EXPECT_TRUE(ri());
    EXPECT_EQ(machine().cpu.pc, 0x0000);
    EXPECT_TRUE(runLineMatches("Executing at 0000, Stopped at 0000 after [0-9]+ instructions in #")) << runLine();
    EXPECT_EQ(terminal.keysLeft(), 0u);
}

// A key typed before the program took the one before waits for it, however
// long the host held the run up, but not without end: a program that takes
// no keys gets the next one, Esc among them, after keyTakeWait.
TEST_F(RunControlTest, AKeyWaitsUntilTheProgramHasTakenTheOneBefore) {
    RunControlState& run = session->runControl;
    machine().sfr.at(sfr::SBUF) = 'a';
    machine().sfr.at(sfr::SCON) = sfr::RI;
    run.keyDelivered = std::chrono::steady_clock::now();
    keys({'b'});
    EXPECT_TRUE(keyboardPoll(*session));
    EXPECT_EQ(sbuf(), 'a') << "the program has not taken a yet";
    EXPECT_TRUE(run.watched.keysWaiting.load()) << "b is noticed again";

    machine().sfr.at(sfr::SCON) = 0;  // the program took it
    EXPECT_TRUE(keyboardPoll(*session));
    EXPECT_EQ(sbuf(), 'b');
    EXPECT_TRUE(ri());

    // Not taken for longer than the wait: the next key overruns it.
    keys({'c'});
    run.keyDelivered = std::chrono::steady_clock::now() - keyTakeWait;
    EXPECT_TRUE(keyboardPoll(*session));
    EXPECT_EQ(sbuf(), 'c');
}

TEST_F(RunControlTest, KeysReachTheReceiverAsCharacterCodes) {
    struct Case {
        KeyCode key;
        uint8_t code;
    };
    for (const Case& c : {Case{key::Enter, 0x0D}, Case{'a', 0x61}, Case{key::Up, 0x00}, Case{key::F1, 0x00},
                          Case{key::Backspace, 0x08}, Case{'\t', 0x09}}) {
        machine().sfr.at(sfr::SCON) = 0;
        keys({key::Enter, c.key, pause, key::Esc, key::Enter});
        goCommand(*session);
        EXPECT_EQ(sbuf(), c.code) << c.key;
        EXPECT_TRUE(ri()) << c.key;
    }
}

TEST_F(RunControlTest, SendEscapeDeliversEscapeAndTheRunGoesOn) {
    code(0x0000, {0x30, 0x98, 0xFD, nop, 0x80, 0xFE});  // JNB RI,$; NOP; SJMP $
    keys({key::Enter, key::Esc, key::Down, key::Enter});
    // The Esc that ends the run comes once the program has gone on to its SJMP.
    terminal.pushPauseUntil([this] { return machine().cpu.pc == 0x0004; });
    keys({key::Esc, key::Up, key::Enter});
    goCommand(*session);
    EXPECT_EQ(sbuf(), 0x1B);
    EXPECT_TRUE(ri());
    EXPECT_EQ(machine().cpu.pc, 0x0004) << "the program saw RI and went on";
    EXPECT_EQ(session->runControl.runMenuChoice, 0);
}

TEST_F(RunControlTest, TheRunMenuRemembersTheChoiceMadeWithEnter) {
    code(0x0000, loopHere);
    keys({key::Enter, key::Esc, key::Down, key::Enter, key::Esc, key::Up, key::Enter});
    goCommand(*session);
    session->runControl.runMenuChoice = 1;
    // Enter alone now takes "Send ESCAPE"; Esc in the menu changes nothing.
    machine().sfr.at(sfr::SCON) = 0;
    keys({key::Enter, key::Esc, key::Enter, key::Esc, key::Esc, key::Esc, key::Up, key::Enter});
    goCommand(*session);
    EXPECT_EQ(sbuf(), 0x1B);
    EXPECT_TRUE(ri());
    EXPECT_EQ(session->runControl.runMenuChoice, 0);
}

TEST_F(RunControlTest, EscInTheRunMenuContinuesTheRun) {
    code(0x0000, {0x30, 0x98, 0xFD, nop, 0x80, 0xFE});
    // After the k the looks for keys find none until the program has run on
    // to its SJMP: recording the k for stepping back ends a piece of the run,
    // and the next looks may come before the program has run at all.
    keys({key::Enter, key::Esc, pause, key::Esc, 'k'});
    terminal.pushPauseUntil([this] { return machine().cpu.pc == 0x0004; });
    keys({key::Esc, key::Enter});
    goCommand(*session);
    EXPECT_EQ(machine().cpu.pc, 0x0004) << "the k after the menu reached the program";
    EXPECT_EQ(sbuf(), 'k');
}

TEST_F(RunControlTest, TheRunMenuStandsAtItsPlace) {
    code(0x0000, loopHere);
    keys({key::Enter, key::Esc});
    // The run looks once more for keys after the Esc; the menu's wait is the second look.
    terminal.setIdleLimit(2);
    EXPECT_THROW(goCommand(*session), std::runtime_error);
    EXPECT_EQ(shownAt(32, 9, 1), "+");
    EXPECT_EQ(shownAt(33, 10, 16), " End simulation ");
    EXPECT_EQ(shownAt(33, 11, 16), " Send ESCAPE    ");
    EXPECT_EQ(shownAt(33, 12, 16), " Zoom window    ");
    EXPECT_EQ(terminal.attr(34, 10), 0x07) << "the preselected item in swapped colours";
}

// MOV SBUF,#'Z'; SJMP back: prints without pause.
constexpr std::initializer_list<uint8_t> printZForever = {0x75, 0x99, 'Z', 0x80, 0xFB};

TEST_F(RunControlTest, TheZoomWindowFillsTheScreenWithTheOutput) {
    code(0x0000, printZForever);
    keys({key::Enter, key::Esc, key::End, key::Enter});
    // Once two windowfuls of Z have gone out, the next look for a key finds
    // none and ends the run there: the screen it shows is the one the user
    // looks at then, however slowly the run went.
    terminal.pushPauseUntil([this] { return session->serialPort.written >= 2 * 78 * 23; });
    terminal.setIdleLimit(1);
    EXPECT_THROW(goCommand(*session), std::runtime_error);
    EXPECT_TRUE(session->runControl.zoomWindowOpen);
    EXPECT_EQ(shownAt(0, 0, 1), "+");
    EXPECT_EQ(shownAt(79, 24, 1), "+");
    EXPECT_EQ(shownAt(1, 1, 78), std::string(78, 'Z'));
    EXPECT_EQ(terminal.attr(1, 1), 0x30) << "the message window's colours";
}

TEST_F(RunControlTest, TheZoomWindowGoesWithTheRunOrWithTheMenu) {
    code(0x0000, printZForever);
    const std::string codeTop = row(0);
    // Opened and left open: the end of the run closes it.
    keys({key::Enter, key::Esc, key::End, key::Enter, key::Esc, key::Home, key::Enter});
    goCommand(*session);
    EXPECT_FALSE(session->runControl.zoomWindowOpen);
    EXPECT_EQ(row(0), codeTop);
    EXPECT_EQ(session->console.activeWindow(), session->windows.messages);
    EXPECT_EQ(row(21).substr(1, 33), "Executing at 0000, Stopped at 000") << "the output went to the zoom window";

    // Opened and closed again from the menu while the run goes on.
    keys({key::Enter, key::Esc, key::End, key::Enter, key::Esc, key::Enter, key::Esc, key::Home, key::Enter});
    goCommand(*session);
    EXPECT_FALSE(session->runControl.zoomWindowOpen);
    EXPECT_EQ(row(0), codeTop);
}

TEST_F(RunControlTest, WithThePhysicalPortEscEndsTheRunAtOnceAndKeysAreDropped) {
    session->serialPort.physicalSerial = true;
    code(0x0000, loopHere);
    keys({key::Enter, 'x', key::Esc});
    goCommand(*session);
    EXPECT_EQ(terminal.keysLeft(), 0u);
    EXPECT_FALSE(ri());
    EXPECT_EQ(sbuf(), 0x00);
    EXPECT_TRUE(runLineMatches("Executing at 0000, Stopped at 0000 after [0-9]+ instructions in #")) << runLine();
}

TEST_F(RunControlTest, AnimationStepsTheCountAndDropsKeys) {
    keys({'3', key::Enter, 'x'});
    EXPECT_EQ(animateCommand(*session), CommandFinish::Refresh);
    EXPECT_EQ(machine().cpu.pc, 0x0003);
    EXPECT_FALSE(ri());
    EXPECT_EQ(terminal.keysLeft(), 0u);
    EXPECT_EQ(runLine(), padded("Animating at 0000, Stopped at 0003 after 3 instructions"));

    keys({'0', key::Enter});
    animateCommand(*session);
    EXPECT_EQ(machine().cpu.pc, 0x0003);
    EXPECT_EQ(messageLine(22), padded("Animating at 0003, Stopped at 0003 after 0 instructions"));
}

TEST_F(RunControlTest, AnimationStopsOnEscOrABreakpointAfterTheFirstStep) {
    keys({key::Enter, nop, nop, key::Esc});
    animateCommand(*session);
    EXPECT_EQ(machine().cpu.pc, 0x0003) << "Esc read after the third step";

    machine().cpu.pc = 0x0010;
    breakpointAt(0x0010);
    breakpointAt(0x0012);
    keys({key::Enter});
    animateCommand(*session);
    EXPECT_EQ(machine().cpu.pc, 0x0012);
}

TEST_F(RunControlTest, AnimationEscAtThePromptIsDirect) {
    keys({key::Esc});
    EXPECT_EQ(animateCommand(*session), CommandFinish::Direct);
    EXPECT_EQ(machine().cpu.pc, 0x0000);
}

TEST_F(RunControlTest, AnimationMeetsTheUndefinedOpcodeAgainAndAgain) {
    code(0x0000, {undefined});
    keys({'4', key::Enter});
    animateCommand(*session);
    EXPECT_EQ(machine().cpu.pc, 0x0000);
    EXPECT_EQ(machine().trace.next, 4);
}

TEST_F(RunControlTest, SpaceStepsOneInstructionWithoutMessageOrBreakpoints) {
    const std::string before = runLine();
    breakpointAt(0x0001);
    EXPECT_EQ(stepCommand(*session), CommandFinish::Refresh);
    EXPECT_EQ(machine().cpu.pc, 0x0001);
    EXPECT_EQ(stepCommand(*session), CommandFinish::Refresh);
    EXPECT_EQ(machine().cpu.pc, 0x0002);
    EXPECT_EQ(runLine(), before);
}

TEST_F(RunControlTest, SerialReceiveVectorPushesThePcAndSetsRi) {
    machine().cpu.sp = 0x07;
    machine().cpu.pc = 0x1234;
    keys({'S', key::Enter});
    EXPECT_EQ(vectorCommand(*session), CommandFinish::Refresh);
    EXPECT_EQ(machine().iram[0x08], 0x34);
    EXPECT_EQ(machine().iram[0x09], 0x12);
    EXPECT_EQ(machine().cpu.sp, 0x09);
    EXPECT_EQ(machine().cpu.pc, 0x0023);
    EXPECT_TRUE(ri());
    EXPECT_EQ(session->runControl.vectorMenuChoice, 6);
}

struct VectorCase {
    std::string name;
    int downs;
    uint16_t vector;
    uint8_t flagAddress;  // 0: none
    uint8_t flagMask;
};

void PrintTo(const VectorCase& c, std::ostream* os) { *os << c.name; }

class VectorToInterrupt : public RunControlTest, public ::testing::WithParamInterface<VectorCase> {};

TEST_P(VectorToInterrupt, EntersTheVectorAndSetsOnlyItsFlag) {
    const VectorCase& c = GetParam();
    machine().cpu.pc = 0x0456;
    const SfrFile before = machine().sfr;
    terminal.pushKey(key::Home);
    for (int i = 0; i < c.downs; ++i) terminal.pushKey(key::Down);
    terminal.pushKey(key::Enter);
    vectorCommand(*session);
    EXPECT_EQ(machine().cpu.pc, c.vector);
    SfrFile expected = before;
    if (c.flagAddress != 0) expected.at(c.flagAddress) |= c.flagMask;
    EXPECT_EQ(machine().sfr.bytes, expected.bytes);
    EXPECT_EQ(session->runControl.vectorMenuChoice, c.downs);
}

INSTANTIATE_TEST_SUITE_P(
    RunControl, VectorToInterrupt,
    ::testing::Values(VectorCase{"External0", 0, 0x0003, 0, 0}, VectorCase{"External1", 1, 0x0013, 0, 0},
                      VectorCase{"Timer0", 2, 0x000B, 0, 0}, VectorCase{"Timer1", 3, 0x001B, 0, 0},
                      VectorCase{"Timer2Overflow", 4, 0x002B, 0xC8, 0x80},
                      VectorCase{"Timer2External", 5, 0x002B, 0xC8, 0x40},
                      VectorCase{"SerialReceive", 6, 0x0023, 0x98, 0x01},
                      VectorCase{"SerialTransmit", 7, 0x0023, 0x98, 0x02}),
    [](const ::testing::TestParamInfo<VectorCase>& info) { return info.param.name; });

TEST_F(RunControlTest, VectorMenuEscChangesNothingAndTheChoiceIsRemembered) {
    keys({key::End, key::Enter});
    vectorCommand(*session);
    EXPECT_EQ(machine().cpu.pc, 0x0023);
    keys({key::Esc});
    vectorCommand(*session);
    EXPECT_EQ(machine().cpu.pc, 0x0023);
    EXPECT_EQ(machine().cpu.sp, 0x09);
    keys({key::Enter});  // "Serial Transmit" again
    vectorCommand(*session);
    EXPECT_EQ(machine().cpu.sp, 0x0B);
    EXPECT_EQ(machine().iram[0x0A], 0x23);
}

TEST_F(RunControlTest, VectorMenuStandsAtItsPlaceInThePopupStyle) {
    freezeWhenKeysRunOut([&] { vectorCommand(*session); });
    EXPECT_EQ(shownAt(32, 7, 18), " External 0       ");
    EXPECT_EQ(shownAt(32, 8, 18), " External 1       ");
    EXPECT_EQ(shownAt(32, 9, 18), " Timer 0 overflow ");
    EXPECT_EQ(shownAt(32, 14, 18), " Serial Transmit  ");
    EXPECT_EQ(terminal.attr(33, 8), 0x67);
}

TEST(RawCharacterCode, KeysAsTheKeyboardBufferHoldsThem) {
    EXPECT_EQ(rawCharacterCode(key::Enter), 0x0D);
    EXPECT_EQ(rawCharacterCode(key::Esc), 0x1B);
    EXPECT_EQ(rawCharacterCode(key::Backspace), 0x08);
    EXPECT_EQ(rawCharacterCode('A'), 0x41);
    EXPECT_EQ(rawCharacterCode(0x01), 0x01);
    for (KeyCode k : {key::Up, key::PgDn, key::F10, key::Del, key::CtrlRight}) EXPECT_EQ(rawCharacterCode(k), 0x00);
}

}  // namespace
}  // namespace tarno::test

namespace tarno::test {
namespace {

class TimedRunControl : public SessionTest {
protected:
    void SetUp() override { start(); }
};

// V in timed mode marks the interrupt in progress at its level, so that a
// request of the same level waits for its RETI, as after the chip's own call.
TEST_F(TimedRunControl, VectorMarksTheInterruptInProgress) {
    Machine& m = *session->machine;
    for (const bool timed : {false, true}) {
        m.timed.on = timed;
        resetProcessor(m);
        m.sfr.at(sfr::IP) = 0x02;  // Timer 0 high
        vectorToInterrupt(*session, interruptSources[2]);
        EXPECT_EQ(m.cpu.pc, 0x000B);
        EXPECT_EQ(m.timed.inProgress, timed ? 2 : 0);
    }
}

// A key typed in timed mode goes to the receiver, which takes it at the
// line's rate: RI comes a frame later, not at the poll.
TEST_F(TimedRunControl, KeysGoToTheReceiverAtTheLinesRate) {
    Machine& m = *session->machine;
    m.timed.on = true;
    resetProcessor(m);
    const std::initializer_list<uint8_t> program = {
        0x75, 0x89, 0x20,  // MOV TMOD,#20
        0x75, 0x8D, 0xFD,  // MOV TH1,#FD (9600 baud)
        0xD2, 0x8E,        // SETB TR1
        0x75, 0x98, 0x50,  // MOV SCON,#50
        0x78, 0x30,        // MOV R0,#30
        0x30, 0x98, 0xFD,  // 000D JNB RI,000D
        0xE5, 0x99,        // MOV A,SBUF
        0xC2, 0x98,        // CLR RI
        0xF6,              // MOV [R0],A
        0x08,              // INC R0
        0x80, 0xF5,        // SJMP 000D
    };
    uint16_t at = 0;
    for (uint8_t b : program) (*m.program)[at++] = b;
    terminal.pushKey('h');
    terminal.pushKey('i');
    beginRun(m);
    EXPECT_TRUE(keyboardPoll(*session));
    EXPECT_TRUE(keyboardPoll(*session));
    EXPECT_FALSE(m.sfr.at(sfr::SCON) & sfr::RI) << "not at the poll";
    EXPECT_EQ(session->serialPort.timedKeys.size(), 2u);
    RunLimits limits;
    limits.maxInstructions = 2000;
    runInstructions(m, limits);
    endRun(m);
    EXPECT_EQ(m.iram[0x30], 'h');
    EXPECT_EQ(m.iram[0x31], 'i');
    EXPECT_TRUE(session->serialPort.timedKeys.empty());
    // Two frames of 960 cycles at the least.
    EXPECT_GE(m.timed.cycles, 2u * 960);
}

// A key for which the timed receiver's queue has no room never reaches the
// program: it is not given, nor recorded for stepping back, and counts as
// not taken.
TEST_F(TimedRunControl, AKeyPastTheQueuesRoomIsNotGivenNorRecorded) {
    Machine& m = *session->machine;
    m.timed.on = true;
    resetProcessor(m);
    SerialPort& port = session->serialPort;
    port.timedKeys.assign(SerialPort::timedKeyLimit, 'a');
    session->history.sync(m, portCounters(*session).get());
    const uint64_t given = session->runControl.keysDelivered;
    terminal.pushKey('z');
    beginRun(m);
    EXPECT_TRUE(keyboardPoll(*session)) << "nothing to record: the run goes on";
    endRun(m);
    EXPECT_EQ(port.timedKeys.size(), SerialPort::timedKeyLimit);
    EXPECT_EQ(port.timedKeys.back(), 'a');
    EXPECT_EQ(session->runControl.keysDelivered, given);
    EXPECT_FALSE(session->history.inputWaiting());
    EXPECT_EQ(session->runControl.keysOverflowed, 1u);
}

}  // namespace
}  // namespace tarno::test

#include "shell/step_commands.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <regex>
#include <string>

#include "session_fixture.h"
#include "shell/command_table.h"
#include "shell/history_commands.h"
#include "shell/run_commands.h"

namespace tarno::test {
namespace {

// reset:   0000 LJMP 0040
// vector:  0003 LJMP 0080                 (external 0)
// main:    0040 MOV R7,#3 / LCALL 0100 / NOP / SJMP $
// isr:     0080 INC 30h / LCALL 0090 / RETI
// helper:  0090 INC 31h / RET
// f:       0100 MOV A,R7 / JZ 0108 / DEC R7 / LCALL 0100 / NOP / 0108 RET
//          (calls itself R7 times)
// spin:    0120 LCALL 0130 / NOP;  0130 SJMP $
// count:   0140 LCALL 0150 / NOP;  0150 MOV R4,#n / MOV R6,#0 / MOV R5,#0 /
//          DJNZ R5,$ / DJNZ R6,0154 / DJNZ R4,0152 / RET  (n * 66050 + 3 with the call)
// key:     0160 LCALL 0170 / NOP;  0170 JNB RI,$ / MOV A,SBUF / CLR RI / RET
// print:   0180 LCALL 0190 / NOP;  0190 MOV SBUF,#'H' / RET
struct Placed {
    uint16_t at;
    std::initializer_list<uint8_t> bytes;
};
constexpr std::initializer_list<Placed> program{
    {0x0000, {0x02, 0x00, 0x40}},
    {0x0003, {0x02, 0x00, 0x80}},
    {0x0040, {0x7F, 0x03, 0x12, 0x01, 0x00, 0x00, 0x80, 0xFE}},
    {0x0080, {0x05, 0x30, 0x12, 0x00, 0x90, 0x32}},
    {0x0090, {0x05, 0x31, 0x22}},
    {0x0100, {0xEF, 0x60, 0x05, 0x1F, 0x12, 0x01, 0x00, 0x00, 0x22}},
    {0x0120, {0x12, 0x01, 0x30, 0x00}},
    {0x0130, {0x80, 0xFE}},
    {0x0140, {0x12, 0x01, 0x50, 0x00}},
    {0x0150, {0x7C, 0x01, 0x7E, 0x00, 0x7D, 0x00, 0xDD, 0xFE, 0xDE, 0xFA, 0xDC, 0xF6, 0x22}},
    {0x0160, {0x12, 0x01, 0x70, 0x00}},
    {0x0170, {0x30, 0x98, 0xFD, 0xE5, 0x99, 0xC2, 0x98, 0x22}},
    {0x0180, {0x12, 0x01, 0x90, 0x00}},
    {0x0190, {0x75, 0x99, 'H', 0x22}},
};

class StepCommandsTest : public SessionTest {
protected:
    void SetUp() override {
        start();
        for (const Placed& p : program) {
            uint16_t at = p.at;
            for (uint8_t b : p.bytes) (*machine().program)[at++] = b;
        }
    }
    Machine& machine() { return *session->machine; }
    // A return address on the stack as a call leaves it, SP moved on.
    void pushReturn(uint16_t address) {
        Machine& m = machine();
        m.iram[++m.cpu.sp] = static_cast<uint8_t>(address);
        m.iram[++m.cpu.sp] = static_cast<uint8_t>(address >> 8);
    }
    void at(uint16_t pc, uint8_t r7) {
        machine().cpu.pc = pc;
        machine().iram[7] = r7;
    }
    std::string runLine() { return std::regex_replace(row(21).substr(1, 78), std::regex(" in [0-9.]+ m?s *$"), " in #"); }
};

TEST_F(StepCommandsTest, StepOverRunsACallToItsReturnAtTheSameStackDepth) {
    struct Case {
        const char* what;
        uint16_t pc;
        uint8_t r7;
        int levelsIn;  // the calls of f already made, their returns on the stack
        uint16_t stopPc;
        uint8_t stopSp;
    };
    const Case cases[] = {
        {"the call from main", 0x0042, 3, 0, 0x0045, 0x07},
        // The deeper calls come back to 0107 with SP higher: they must not end the step.
        {"a recursive call", 0x0104, 2, 1, 0x0107, 0x09},
        {"a recursive call two levels in", 0x0104, 1, 2, 0x0107, 0x0B},
        {"not a call: one instruction", 0x0100, 2, 1, 0x0101, 0x09},
    };
    for (const Case& c : cases) {
        machine().cpu.sp = 0x07;
        for (int i = 0; i < c.levelsIn; ++i) pushReturn(i == 0 ? 0x0045 : 0x0107);
        at(c.pc, c.r7);
        EXPECT_EQ(stepOverCommand(*session), CommandFinish::Refresh) << c.what;
        EXPECT_EQ(machine().cpu.pc, c.stopPc) << c.what;
        EXPECT_EQ(machine().cpu.sp, c.stopSp) << c.what;
        if (c.pc == 0x0104) {
            EXPECT_EQ(machine().iram[7], 0) << c.what << ": the recursion ran to its end";
        }
    }
    EXPECT_EQ(runLine().find_first_not_of(' '), std::string::npos) << "a step that ends where asked is quiet";
}

TEST_F(StepCommandsTest, StepOutEndsAtTheReturnOfTheCurrentFunctionNotOfADeeperCall) {
    // In f three levels down: main's return, then two of f's own.
    machine().cpu.sp = 0x07;
    pushReturn(0x0045);
    pushReturn(0x0107);
    pushReturn(0x0107);
    at(0x0100, 1);
    EXPECT_EQ(stepOutCommand(*session), CommandFinish::Refresh);
    EXPECT_EQ(machine().cpu.pc, 0x0107);
    EXPECT_EQ(machine().cpu.sp, 0x0B) << "one level out; the call made during the step returned first";
    EXPECT_EQ(machine().iram[7], 0);
    // Twice more: out of f altogether, back in main.
    stepOutCommand(*session);
    EXPECT_EQ(machine().cpu.sp, 0x09);
    stepOutCommand(*session);
    EXPECT_EQ(machine().cpu.pc, 0x0045);
    EXPECT_EQ(machine().cpu.sp, 0x07);
}

TEST_F(StepCommandsTest, AnInterruptJustEnteredIsSteppedOverUnlessSteppedInto) {
    machine().cpu.sp = 0x07;
    at(0x0045, 0);
    vectorToInterrupt(*session, interruptSources[0]);
    ASSERT_EQ(machine().cpu.pc, 0x0003);
    // Step over at the vector: the whole routine, the call it makes included.
    stepOverCommand(*session);
    EXPECT_EQ(machine().cpu.pc, 0x0045);
    EXPECT_EQ(machine().cpu.sp, 0x07);
    EXPECT_EQ(machine().iram[0x30], 1);
    EXPECT_EQ(machine().iram[0x31], 1);

    // Stepped into with Space, the routine is code like any other: step over
    // takes its LJMP as one instruction, and step out leaves it at its RETI.
    vectorToInterrupt(*session, interruptSources[0]);
    stepCommand(*session);
    EXPECT_EQ(machine().cpu.pc, 0x0080);
    stepOverCommand(*session);
    EXPECT_EQ(machine().cpu.pc, 0x0082);
    stepOverCommand(*session);
    EXPECT_EQ(machine().cpu.pc, 0x0085) << "the helper's call stepped over";
    // Entered again from within the routine, its RETI comes back there.
    vectorToInterrupt(*session, interruptSources[0]);
    stepCommand(*session);
    stepOutCommand(*session);
    EXPECT_EQ(machine().cpu.pc, 0x0085);
    EXPECT_EQ(machine().cpu.sp, 0x09);
    stepOutCommand(*session);
    EXPECT_EQ(machine().cpu.pc, 0x0045);
    EXPECT_EQ(machine().cpu.sp, 0x07);
}

TEST_F(StepCommandsTest, ABreakpointEndsAStepFirstAndSaysSo) {
    machine().cpu.sp = 0x07;
    at(0x0045, 0);
    vectorToInterrupt(*session, interruptSources[0]);
    ASSERT_EQ(addBreakpoint(session->breakpoints, 0x0090), AddBreakpoint::Added);
    stepOverCommand(*session);
    EXPECT_EQ(machine().cpu.pc, 0x0090);
    EXPECT_EQ(runLine(), "Stopped at 0090 after 3 instructions in #");
    stepOutCommand(*session);
    EXPECT_EQ(machine().cpu.pc, 0x0085) << "the breakpoint it starts on does not hold it";
}

// Watchpoints and the breakpoints' conditions hold in a step as in G: a
// write met inside the call ends the step there, and a breakpoint whose
// condition does not hold lets it go by.
TEST_F(StepCommandsTest, AWatchpointEndsAStepAndAFalseConditionDoesNot) {
    StopConditions& conditions = session->stopConditions;
    conditions.watchpoints.push_back(*parseWatchpoint("internal:07:w").value);
    machine().cpu.sp = 0x07;
    at(0x0042, 3);
    stepOverCommand(*session);
    ASSERT_EQ(machine().cpu.pc, 0x0104) << "after the DEC R7 in f (step out from elsewhere would never end)";
    EXPECT_EQ(runLine(), "Stopped at 0104 after 4 instructions in #");
    EXPECT_EQ(row(22).substr(1, 78).substr(0, 48), "Watchpoint internal:07:w: 0103 wrote 02 (was 03)");
    // The history recorded the step: Backspace takes the write back.
    stepBackCommand(*session);
    EXPECT_EQ(machine().cpu.pc, 0x0103);
    EXPECT_EQ(machine().iram[7], 3);
    stepCommand(*session);
    ASSERT_EQ(machine().cpu.pc, 0x0104);
    stepOutCommand(*session);
    EXPECT_EQ(machine().cpu.pc, 0x0104) << "the next DEC R7, one call deeper, ends step out too";
    EXPECT_EQ(machine().iram[7], 1);

    conditions.watchpoints.clear();
    BreakpointCondition never = *parseBreakpointCondition("0104:R7==FF").value;
    conditions.breakpoints.push_back(never);
    ASSERT_EQ(addBreakpoint(session->breakpoints, 0x0104), AddBreakpoint::Added);
    machine().cpu.sp = 0x07;
    at(0x0042, 3);
    const std::string before = runLine();
    stepOverCommand(*session);
    EXPECT_EQ(machine().cpu.pc, 0x0045) << "the breakpoint's condition never held";
    EXPECT_EQ(machine().cpu.sp, 0x07);
    EXPECT_EQ(runLine(), before) << "a step that ends where asked is quiet";
}

TEST_F(StepCommandsTest, EscEndsAStepOverACallThatNeverReturns) {
    machine().cpu.sp = 0x07;
    at(0x0120, 0);
    // Esc once the call has been made, then Enter on "End simulation": the
    // step's look for keys typed ahead of it takes the first pause.
    terminal.pushKey(key::None);
    terminal.pushPauseUntil([this] { return machine().cpu.pc == 0x0130; });
    terminal.pushKey(key::Esc);
    terminal.pushKey(key::Enter);
    stepOverCommand(*session);
    EXPECT_EQ(machine().cpu.pc, 0x0130);
    // The Esc showed the step as a run, which ends as G's does.
    EXPECT_TRUE(std::regex_match(runLine(), std::regex("Executing at 0120, Stopped at 0130 after [0-9]+ instructions? in #")))
        << runLine();
    EXPECT_EQ(terminal.keysLeft(), 0u);
}

// A step that waits for a key is a run the user must see: the line stands
// while it sleeps, the key typed then goes to the program, and the step ends
// where it was asked to with G's report.
TEST_F(StepCommandsTest, AStepWaitingForAKeyIsShownAsARunAndTakesTheKey) {
    machine().cpu.sp = 0x07;
    machine().sfr.at(0x98) = 0x50;  // SCON: the receiver on
    at(0x0160, 0);
    std::string whileWaiting;
    terminal.whenIdle = [&](int) {
        terminal.whenIdle = nullptr;
        whileWaiting = terminal.text(21).substr(1, 78);
        terminal.pushKey('k');
    };
    stepOverCommand(*session);
    EXPECT_EQ(whileWaiting.substr(0, 17), "Executing at 0160") << whileWaiting;
    EXPECT_EQ(terminal.shown().cursorShape, CursorShape::Line) << "the cursor waits for the program's output";
    EXPECT_EQ(machine().cpu.pc, 0x0163);
    EXPECT_EQ(machine().cpu.a, 'k');
    EXPECT_TRUE(std::regex_match(runLine(), std::regex("Executing at 0160, Stopped at 0163 after [0-9]+ instructions in #")))
        << runLine();
}

// The program's output during a step follows the step's "Executing at", as in G.
TEST_F(StepCommandsTest, AStepThatPrintsIsShownAsARun) {
    machine().cpu.sp = 0x07;
    at(0x0180, 0);
    stepOverCommand(*session);
    EXPECT_EQ(machine().cpu.pc, 0x0183);
    EXPECT_EQ(runLine(), "Executing at 0180H, Stopped at 0183 after 3 instructions in #");
}

// Without any input or output, a step is told as a run once it has gone
// longStepInstructions; one that ends before stays quiet.
TEST_F(StepCommandsTest, AStepThatRunsLongWithoutInputIsToldAsARun) {
    struct Case {
        uint8_t rounds;  // of 66050 instructions
        const char* line;
    };
    const Case cases[] = {
        {3, ""},
        {8, "Executing at 0140, Stopped at 0143 after 528403 instructions in #"},
    };
    static_assert(3 * 66050 + 3 < longStepInstructions && 8 * 66050 > longStepInstructions);
    for (const Case& c : cases) {
        machine().cpu.sp = 0x07;
        at(0x0140, 0);
        (*machine().program)[0x0151] = c.rounds;
        const std::string before = runLine();
        stepOverCommand(*session);
        EXPECT_EQ(machine().cpu.pc, 0x0143) << int{c.rounds};
        EXPECT_EQ(runLine(), *c.line ? std::string(c.line) : before) << int{c.rounds};
    }
}

TEST_F(StepCommandsTest, KeysTypedAheadOfAStepAreTheNextCommands) {
    machine().cpu.sp = 0x07;
    at(0x0042, 3);
    // O typed twice in a row: the second waits for the command loop.
    terminal.pushKey('o');
    stepOverCommand(*session);
    EXPECT_EQ(machine().cpu.pc, 0x0045);
    EXPECT_EQ(session->console.getKey(), 'o') << "not handed to the program's serial receiver";
    EXPECT_EQ(machine().sfr.at(0x98) & 0x01, 0) << "RI stays clear";
}

TEST_F(StepCommandsTest, WithoutLineRecordsAStepByLineIsOneInstruction) {
    at(0x0040, 0);
    EXPECT_EQ(stepLineCommand(*session), CommandFinish::Refresh);
    EXPECT_EQ(machine().cpu.pc, 0x0042);
}

// An interrupt routine's lines, reached during a step by line, are run
// through unless the step began in the routine. With no timed interrupts, an
// LCALL of the routine stands in for one taken during the step.
TEST_F(StepCommandsTest, AStepByLineRunsThroughAnInterruptRoutineItDidNotBeginIn) {
    // main: 0200 LCALL 0220 / 0203 NOP / 0204 SJMP $;  isr: 0220 INC 30h / 0222 RETI
    const Placed code[] = {{0x0200, {0x12, 0x02, 0x20, 0x00, 0x80, 0xFE}}, {0x0220, {0x05, 0x30, 0x32}}};
    for (const Placed& p : code) {
        uint16_t address = p.at;
        for (uint8_t b : p.bytes) (*machine().program)[address++] = b;
    }
    ProgramSymbols symbols;
    const auto function = [&](std::string name, uint16_t start, uint16_t end, bool isInterrupt) {
        CodeLabel label;
        label.name = std::move(name);
        label.address = start;
        label.isFunction = true;
        label.end = end;
        label.isInterrupt = isInterrupt;
        symbols.labels.push_back(label);
    };
    function("main", 0x0200, 0x0205, false);
    function("isr", 0x0220, 0x0222, true);
    for (const auto& [line, address] : {std::pair{10u, 0x0200}, {11u, 0x0203}, {12u, 0x0204}, {20u, 0x0220}, {21u, 0x0222}}) {
        CLine record;
        record.file = "f.c";
        record.line = line;
        record.address = static_cast<uint16_t>(address);
        symbols.cLines.push_back(record);
    }
    finishSymbols(symbols);
    session->symbols = std::move(symbols);
    machine().cpu.sp = 0x07;
    at(0x0200, 0);
    stepLineCommand(*session);
    EXPECT_EQ(machine().cpu.pc, 0x0203) << "the routine's lines 20 and 21 run through";
    EXPECT_EQ(machine().iram[0x30], 1);
    // Begun inside the routine, the step stops at its lines.
    pushReturn(0x0203);
    at(0x0220, 0);
    stepLineCommand(*session);
    EXPECT_EQ(machine().cpu.pc, 0x0222);
}

TEST_F(StepCommandsTest, TheStepKeysAreBound) {
    EXPECT_EQ(findCommand('o'), &stepOverCommand);
    EXPECT_EQ(findCommand('U'), &stepOutCommand);
    EXPECT_EQ(findCommand('s'), &stepLineCommand);
}

}  // namespace
}  // namespace tarno::test

// The instruction cycle: fetch, trace, the key request and the run loop's stops.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "cpu/cycle.h"
#include "cpu/opcode_table.h"
#include "cpu/paired_opcodes.h"
#include "machine_image.h"
#include "support/case_names.h"
#include "recording_peripherals.h"

namespace tarno::test {
namespace {

class Cycle : public ::testing::Test {
protected:
    void SetUp() override { resetProcessor(m); }
    Machine m;
};

TEST_F(Cycle, FetchWrapsAtFFFF) {
    m.cpu.pc = 0xFFFF;
    EXPECT_EQ(fetchByte(m), 0x00);
    EXPECT_EQ(m.cpu.pc, 0x0000);

    // A one-byte instruction at FFFF is followed by the one at 0000.
    (*m.program)[0xFFFF] = 0x04;  // INC A
    m.cpu.pc = 0xFFFF;
    stepOnce(m);
    EXPECT_EQ(m.cpu.pc, 0x0000);

    // A two-byte instruction at FFFF takes its operand from 0000.
    (*m.program)[0xFFFF] = 0x74;  // MOV A,#data
    (*m.program)[0x0000] = 0x5A;
    m.cpu.pc = 0xFFFF;
    stepOnce(m);
    EXPECT_EQ(m.cpu.a, 0x5A);
    EXPECT_EQ(m.cpu.pc, 0x0001);
}

TEST_F(Cycle, TraceRingAfter4097Instructions) {
    // NOPs everywhere: the n-th instruction stands at n - 1.
    const RunResult result = runFor(m, 4097);
    EXPECT_EQ(result.stop, RunStop::Count);
    EXPECT_EQ(result.executed, 4097u);
    EXPECT_EQ(m.trace.next, 1);
    EXPECT_EQ(m.trace.entries[0], 0x1000);
    EXPECT_EQ(m.trace.entries[1], 0x0001) << "the oldest record";
    EXPECT_EQ(m.trace.entries[4095], 0x0FFF);
}

TEST_F(Cycle, TraceRecordsAcrossStepsAndRuns) {
    loadCode(m, 0x0000, {0x80, 0xFE});  // SJMP $
    m.cpu.pc = 0x0000;
    stepOnce(m);
    runFor(m, 2);
    EXPECT_EQ(m.trace.next, 3);
    EXPECT_EQ(m.trace.entries[0], 0x0000);
    EXPECT_EQ(m.trace.entries[2], 0x0000);
}

TEST_F(Cycle, SjmpToItselfRecordsItsAddressEveryTime) {
    loadCode(m, 0x0200, {0x80, 0xFE});
    m.cpu.pc = 0x0200;
    for (int call = 0; call < 3; ++call) {
        EXPECT_EQ(stepOnce(m), StepOutcome::Executed);
        EXPECT_EQ(m.cpu.pc, 0x0200);
    }
    EXPECT_EQ(m.trace.next, 3);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(m.trace.entries[k], 0x0200);
}

TEST_F(Cycle, UndefinedOpcodeStopsOnItsAddress) {
    (*m.program)[0x0123] = 0xA5;
    m.cpu.pc = 0x0123;
    m.cpu.a = 0x11;
    for (uint16_t slot = 0; slot < 2; ++slot) {
        EXPECT_EQ(stepOnce(m), StepOutcome::UndefinedOpcode);
        EXPECT_EQ(m.cpu.pc, 0x0123);
        EXPECT_EQ(m.trace.entries[slot], 0x0123);
        EXPECT_EQ(m.trace.next, slot + 1);
    }
    EXPECT_EQ(m.cpu.a, 0x11);
}

TEST_F(Cycle, KeyboardPollAnsweringStopLeavesEverythingAsItWas) {
    m.cpu.pc = 0x0040;
    m.trace.entries[5] = 0x4321;
    m.trace.next = 5;
    int polls = 0;
    m.hooks.keyboardPoll = [&] {
        ++polls;
        return false;
    };
    beginRun(m);
    m.keyRequest = true;
    EXPECT_EQ(stepInstruction(m), StepOutcome::UserStop);
    endRun(m);
    EXPECT_EQ(polls, 1);
    EXPECT_EQ(m.cpu.pc, 0x0040);
    EXPECT_EQ(m.trace.next, 5);
    EXPECT_EQ(m.trace.entries[5], 0x4321);
    EXPECT_FALSE(m.keyRequest.load());
}

// The poll runs before the instruction, so a character it delivers is seen by that instruction.
TEST_F(Cycle, KeyboardPollServesTheRequestOnceBeforeTheInstruction) {
    loadCode(m, 0x0000, {0xE5, 0x99, 0x00});  // MOV A,SBUF; NOP
    int polls = 0;
    m.hooks.keyboardPoll = [&] {
        ++polls;
        m.sfr.at(0x99) = 0x78;
        m.sfr.at(0x98) |= 0x01;
        return true;
    };
    beginRun(m);
    m.keyRequest = true;
    EXPECT_EQ(stepInstruction(m), StepOutcome::Executed);
    EXPECT_EQ(stepInstruction(m), StepOutcome::Executed);
    endRun(m);
    EXPECT_EQ(polls, 1);
    EXPECT_EQ(m.cpu.a, 0x78);
    EXPECT_EQ(m.cpu.pc, 0x0003);
}

TEST_F(Cycle, KeyRequestWithoutAPollGoesOn) {
    beginRun(m);
    m.keyRequest = true;
    EXPECT_EQ(stepInstruction(m), StepOutcome::Executed);
    endRun(m);
    EXPECT_FALSE(m.keyRequest.load());
}

// The registers the poll sees are those of the run so far, and what it changes stays.
TEST_F(Cycle, KeyboardPollSeesTheRunningRegisters) {
    loadCode(m, 0x0000, {0x74, 0x5A, 0x00, 0x00});  // MOV A,#5A; NOP; NOP
    uint8_t seen = 0;
    m.hooks.keyboardPoll = [&] {
        seen = m.cpu.a;
        m.cpu.b = 0x66;
        return true;
    };
    beginRun(m);
    EXPECT_EQ(stepInstruction(m), StepOutcome::Executed);
    m.keyRequest = true;
    RunLimits limits;
    limits.maxInstructions = 2;
    EXPECT_EQ(runInstructions(m, limits).stop, RunStop::Count);
    endRun(m);
    EXPECT_EQ(seen, 0x5A);
    EXPECT_EQ(m.cpu.b, 0x66);
}

// A serial port that arms the key request on its third transmitted byte, as a
// key typed during the run would.
class ArmingSerial : public RecordingSerial {
public:
    explicit ArmingSerial(Machine& m) : machine(m) {}
    void writeSbuf(uint8_t byte) override {
        RecordingSerial::writeSbuf(byte);
        if (log.size() == 3) machine.keyRequest.store(true, std::memory_order_relaxed);
    }
    Machine& machine;
};

TEST_F(Cycle, RunStopsWhenThePollAnswersStop) {
    ArmingSerial serial(m);
    m.serial = &serial;
    m.hooks.keyboardPoll = [] { return false; };
    loadCode(m, 0x0000, {0xF5, 0x99, 0x80, 0xFC});  // MOV SBUF,A; SJMP back
    const RunResult result = runFor(m, 0);
    EXPECT_EQ(result.stop, RunStop::UserStop);
    EXPECT_EQ(result.executed, 5u);  // three writes and two jumps
    EXPECT_EQ(m.cpu.pc, 0x0002);
}

TEST_F(Cycle, RunStopsOnTheUndefinedOpcodeWithoutCountingIt) {
    loadCode(m, 0x0000, {0x00, 0x00, 0xA5});
    const RunResult result = runFor(m, 0);
    EXPECT_EQ(result.stop, RunStop::UndefinedOpcode);
    EXPECT_EQ(result.executed, 2u);
    EXPECT_EQ(m.cpu.pc, 0x0002);
    EXPECT_EQ(m.trace.next, 3);
}

TEST_F(Cycle, BreakpointTestedAfterEveryInstructionNeverBeforeTheFirst) {
    // 0000: INC A; SJMP 0000 — starting on the breakpoint runs the loop once round.
    loadCode(m, 0x0000, {0x04, 0x80, 0xFD});
    const std::array<uint16_t, 2> breakpoints{0x0500, 0x0000};
    const RunResult result = runFor(m, 0, breakpoints);
    EXPECT_EQ(result.stop, RunStop::Breakpoint);
    EXPECT_EQ(result.executed, 2u);
    EXPECT_EQ(m.cpu.pc, 0x0000);
    EXPECT_EQ(m.cpu.a, 0x01);
}

TEST_F(Cycle, CountIsTestedBeforeBreakpoints) {
    const std::array<uint16_t, 1> breakpoints{0x0003};
    const RunResult result = runFor(m, 3, breakpoints);
    EXPECT_EQ(result.stop, RunStop::Count);
    EXPECT_EQ(result.executed, 3u);
}

TEST_F(Cycle, BreakpointIsTestedBeforeTheSelfLoop) {
    loadCode(m, 0x0000, {0x00, 0x80, 0xFE});
    const std::array<uint16_t, 1> breakpoints{0x0001};
    EXPECT_EQ(runFor(m, 0, breakpoints, true).stop, RunStop::Breakpoint);
    EXPECT_EQ(runFor(m, 0, breakpoints, true).stop, RunStop::Breakpoint) << "the jump comes back to it";
}

TEST_F(Cycle, SelfLoopStopsAfterOneExecution) {
    struct Row {
        const char* what;
        std::vector<uint8_t> code;
    };
    const Row rows[] = {
        {"SJMP $", {0x80, 0xFE}},
        {"AJMP $", {0x81, 0x00}},  // 0400 in page 4
        {"LJMP $", {0x02, 0x04, 0x00}},
    };
    for (const Row& row : rows) {
        resetProcessor(m);
        loadCode(m, 0x0400, row.code);
        m.cpu.pc = 0x03FE;  // a NOP first, then the loop
        const RunResult result = runFor(m, 0, {}, true);
        EXPECT_EQ(result.stop, RunStop::SelfLoop) << row.what;
        EXPECT_EQ(result.executed, 3u) << row.what;
        EXPECT_EQ(m.cpu.pc, 0x0400) << row.what;
    }
}

TEST_F(Cycle, ALoopThatComesBackToItselfIsNoSelfLoop) {
    loadCode(m, 0x0000, {0x78, 0x03, 0xD8, 0xFE, 0xA5});  // MOV R0,#3; DJNZ R0,$; A5
    const RunResult result = runFor(m, 0, {}, true);
    EXPECT_EQ(result.stop, RunStop::UndefinedOpcode);
    EXPECT_EQ(result.executed, 4u);
}

TEST_F(Cycle, WithoutSelfLoopStopAJumpToItselfRunsOnToTheCount) {
    loadCode(m, 0x0000, {0x80, 0xFE});
    const RunResult result = runFor(m, 1000);
    EXPECT_EQ(result.stop, RunStop::Count);
    EXPECT_EQ(result.executed, 1000u);
}

TEST_F(Cycle, RunLeavesTheRegistersInTheMachine) {
    // MOV A,#7F; ADD A,#01; MOV DPTR,#1234; MOV SP,#40; MOV B,#09; A5
    loadCode(m, 0x0000, {0x74, 0x7F, 0x24, 0x01, 0x90, 0x12, 0x34, 0x75, 0x81, 0x40, 0x75, 0xF0, 0x09, 0xA5});
    runFor(m, 0);
    EXPECT_EQ(m.cpu.a, 0x80);
    EXPECT_EQ(m.cpu.b, 0x09);
    EXPECT_EQ(m.cpu.sp, 0x40);
    EXPECT_EQ(m.cpu.dptr, 0x1234);
    EXPECT_EQ(m.cpu.pc, 0x000D);
    EXPECT_EQ(m.cpu.psw, 0x40 | 0x04 | 0x01);
}

}  // namespace
}  // namespace tarno::test

namespace tarno::test {
namespace {

// With overlapped memory a program's MOVX rewrites code that a run at full
// speed then executes: a single instruction, or either half of an opcode
// pair that the run loop otherwise handles as one. Each case runs to its A5
// at full speed and is held to the same program run one step at a time.
struct RewrittenCode {
    const char* name;
    uint16_t rewritten;  // the address that the MOVX writes; 0000: the pair's second opcode
};

void PrintTo(const RewrittenCode& c, std::ostream* out) { *out << c.name; }

class OverlappedCode : public ::testing::TestWithParam<RewrittenCode> {};

// MOV DPTR,#address; MOV A,#04 (INC A); MOVX [DPTR],A; then at 0006 the
// instructions given, their operands 00, then A5.
void loadRewriter(Machine& m, uint16_t address, std::initializer_list<uint8_t> opcodes) {
    loadCode(m, 0x0000, {0x90, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address), 0x74, 0x04, 0xF0});
    uint16_t at = 0x0006;
    for (uint8_t opcode : opcodes) {
        (*m.program)[at++] = opcode;
        for (unsigned k = 1; k < opcodeFacts(opcode).length; ++k) (*m.program)[at++] = 0x00;
    }
    (*m.program)[at] = 0xA5;
}

TEST_P(OverlappedCode, AFastRunExecutesWhatItsMovxWrote) {
    // The first pair of the table, at 0006 behind a NOP, so that the MOVX can
    // rewrite its first opcode (0007) or its second.
    const auto [first, second] = pairedOpcodes[0];
    const uint16_t secondAt = static_cast<uint16_t>(0x0007 + opcodeFacts(first).length);
    const uint16_t address = GetParam().rewritten == 0 ? secondAt : GetParam().rewritten;
    Machine fast(true);
    Machine stepped(true);
    for (Machine* m : {&fast, &stepped}) {
        resetProcessor(*m);
        loadRewriter(*m, address, {0x00, first, second});
        m->iram.fill(0x11);
    }
    beginRun(fast);
    const RunResult fastResult = runInstructions(fast, RunLimits{});
    endRun(fast);
    beginRun(stepped);
    const RunResult steppedResult = runStepped(stepped, RunLimits{}, {});
    endRun(stepped);
    EXPECT_EQ(fastResult.stop, RunStop::UndefinedOpcode);
    EXPECT_EQ(fastResult.executed, steppedResult.executed);
    EXPECT_EQ(fast.cpu.a, stepped.cpu.a);
    EXPECT_EQ(fast.cpu.pc, stepped.cpu.pc);
    EXPECT_EQ(fast.iram, stepped.iram);
    EXPECT_EQ((*fast.program)[address], 0x04);
}

INSTANTIATE_TEST_SUITE_P(Rewrites, OverlappedCode,
                         ::testing::Values(RewrittenCode{"TheNopBeforeThePair", 0x0006},
                                           RewrittenCode{"ThePairsFirstOpcode", 0x0007},
                                           RewrittenCode{"ThePairsSecondOpcode", 0x0000}),
                         NamedAsPrinted());

// The self-loop stop is for the unconditional jumps to a fixed address only:
// a conditional branch or JMP [A+DPTR] onto itself may be left again.
TEST(JumpToSelf, OnlySjmpAjmpAndLjmp) {
    std::vector<std::string> found;
    for (unsigned opcode = 0; opcode < 256; ++opcode) {
        if (isJumpToSelf(static_cast<uint8_t>(opcode))) found.push_back(hex(opcode, 2));
    }
    const std::vector<std::string> expected{"01", "02", "21", "41", "61", "80", "81", "A1", "C1", "E1"};
    EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace tarno::test

namespace tarno::test {
namespace {

// MOVC reads program memory at a 16-bit address: A + DPTR, or A + the
// address of the next instruction, past FFFF wraps to 0000 on. (ucsim's s51
// reads 00 there.) Held in a run at full speed and in one step by step, each
// from a MOV A,#a that stands before the MOVC; a loaded byte at every place a
// wrong sum could reach tells the right one from the others.
struct MovcCase {
    const char* name;
    uint16_t at;   // where the MOV A,#a begins; MOVC at + 2 (at + 5 behind a MOV DPTR)
    bool viaDptr;  // MOVC A,[A+DPTR], after MOV DPTR,#dptr; else MOVC A,[A+PC]
    uint16_t dptr;
    uint8_t a;
    uint16_t read;  // the address whose byte A must hold
};

void PrintTo(const MovcCase& c, std::ostream* out) { *out << c.name; }

class MovcPastTheTop : public ::testing::TestWithParam<MovcCase> {};

TEST_P(MovcPastTheTop, ReadsTheByteAtTheWrappedAddress) {
    const MovcCase& c = GetParam();
    for (const bool fast : {true, false}) {
        SCOPED_TRACE(fast ? "full speed" : "step by step");
        Machine m;
        resetProcessor(m);
        for (uint32_t a = 0; a < 0x10000; ++a) (*m.program)[a] = static_cast<uint8_t>(a ^ (a >> 8) ^ 0x5A);
        std::vector<uint8_t> code{0x74, c.a};
        if (c.viaDptr) code.insert(code.begin(), {0x90, static_cast<uint8_t>(c.dptr >> 8), static_cast<uint8_t>(c.dptr)});
        code.push_back(c.viaDptr ? 0x93 : 0x83);
        for (std::size_t k = 0; k < code.size(); ++k) (*m.program)[static_cast<uint16_t>(c.at + k)] = code[k];
        const uint8_t expected = (*m.program)[c.read];
        m.cpu.pc = c.at;
        RunLimits limits;
        limits.maxInstructions = c.viaDptr ? 3 : 2;
        beginRun(m);
        const RunResult result = fast ? runInstructions(m, limits) : runStepped(m, limits, {});
        endRun(m);
        EXPECT_EQ(result.executed, limits.maxInstructions);
        EXPECT_EQ(m.cpu.a, expected) << "A should hold the byte at " << hex(c.read, 4);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Movc, MovcPastTheTop,
    ::testing::Values(MovcCase{"DptrFFFFPlus2ReadsAt0001", 0x0100, true, 0xFFFF, 0x02, 0x0001},
                      MovcCase{"DptrFF80PlusFFReadsAt007F", 0x0100, true, 0xFF80, 0xFF, 0x007F},
                      MovcCase{"DptrFFFFPlus0ReadsAtFFFF", 0x0100, true, 0xFFFF, 0x00, 0xFFFF},
                      MovcCase{"PcFFF1Plus20ReadsAt0011", 0xFFEE, false, 0, 0x20, 0x0011},
                      MovcCase{"PcFFF1Plus0EReadsAtFFFF", 0xFFEE, false, 0, 0x0E, 0xFFFF},
                      MovcCase{"MovcAtFFFFReadsFrom0000On", 0xFFFD, false, 0, 0x05, 0x0005}),
    NamedAsPrinted());

}  // namespace
}  // namespace tarno::test

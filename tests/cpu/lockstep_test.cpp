// The threaded run loop against single steps: two machines given the same
// random program, one run by runInstructions, the other by stepInstruction
// with run control's stop tests written out, compared whole at every stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "cpu/addressing.h"
#include "cpu/cycle.h"
#include "cpu/opcode_table.h"
#include "cpu/paired_opcodes.h"
#include "cpu/peripherals.h"
#include "machine_image.h"
#include "recording_peripherals.h"
#include "support/xorshift_random.h"

namespace tarno::test {
namespace {

// A serial port whose flags, received bytes and key notices follow a fixed
// random script, so that a key request arrives in the middle of a run at a
// point fixed by the program's own serial traffic.
class ScriptedSerial : public SerialPortAccess {
public:
    ScriptedSerial(Machine& m, uint32_t seed) : machine_(m), random_(seed) {}

    uint8_t readScon(SfrFile& sfr) override {
        log.push_back("SCON");
        if (random_.chance(2)) sfr.at(sfr::SCON) |= sfr::TI;
        if (random_.chance(4)) {
            sfr.at(sfr::SBUF) = random_.byte();
            sfr.at(sfr::SCON) |= 0x01;
        }
        maybeArm();
        return sfr.at(sfr::SCON);
    }
    uint8_t readSbuf(const SfrFile& sfr) override {
        log.push_back("SBUF");
        maybeArm();
        return sfr.at(sfr::SBUF);
    }
    void writeSbuf(uint8_t byte) override {
        log.push_back(std::string("TX=").append(hex(byte, 2)));
        maybeArm();
    }

    Log log;

private:
    void maybeArm() {
        if (random_.chance(3)) machine_.keyRequest.store(true, std::memory_order_relaxed);
    }
    Machine& machine_;
    Random random_;
};

class ScriptedLink : public HardwareLinkAccess {
public:
    ScriptedLink(Machine& m, uint32_t seed) : machine_(m), random_(seed) {}
    uint8_t linkReadSfr(uint8_t address) override {
        log.push_back(std::string("R").append(hex(address, 2)));
        if (random_.chance(5)) machine_.keyRequest.store(true, std::memory_order_relaxed);
        return random_.byte();
    }
    void linkWriteSfr(uint8_t address, uint8_t value) override {
        log.push_back(std::string("W").append(hex(address, 2)).append("=").append(hex(value, 2)));
        if (random_.chance(5)) machine_.keyRequest.store(true, std::memory_order_relaxed);
    }
    Log log;

private:
    Machine& machine_;
    Random random_;
};

// What run control's key service may do: stop, deliver a key as a received
// character, or (as a stand-in for whatever a hook may touch) switch the
// register bank, change A, or arm the request again.
struct ScriptedPoll {
    Machine& machine;
    Random random;
    unsigned polls = 0;

    bool operator()() {
        ++polls;
        switch (random.below(6)) {
        case 0: return false;
        case 1:
            machine.sfr.at(sfr::SBUF) = random.byte();
            machine.sfr.at(sfr::SCON) |= 0x01;
            return true;
        case 2: machine.cpu.psw ^= static_cast<uint8_t>(0x08 << random.below(2)); return true;
        case 3: machine.cpu.a = random.byte(); return true;
        case 4: machine.keyRequest.store(true, std::memory_order_relaxed); return true;
        default: return true;
        }
    }
};

// Run control's loop written out over single steps, with a breakpoint test of
// its own: the stop tests of stopAfterInstruction after every instruction.
RunResult steppedRun(Machine& m, const RunLimits& limits) {
    uint64_t executed = 0;
    for (;;) {
        const uint16_t start = m.cpu.pc;
        const uint8_t opcode = (*m.program)[start];
        const StepOutcome outcome = stepInstruction(m);
        if (outcome == StepOutcome::UserStop) return {RunStop::UserStop, executed};
        if (outcome == StepOutcome::UndefinedOpcode) return {RunStop::UndefinedOpcode, executed};
        ++executed;
        RunStop stop;
        if (stopAfterInstruction(
                {executed == limits.maxInstructions,
                 std::find(limits.breakpoints.begin(), limits.breakpoints.end(), m.cpu.pc) != limits.breakpoints.end(),
                 limits.stopOnSelfLoop && m.cpu.pc == start && isJumpToSelf(opcode)},
                stop)) {
            return {stop, executed};
        }
    }
}

// Code pieces that reach what the run loop treats specially; between them
// random bytes, so that every opcode turns up.
void plantPiece(Random& random, MemoryBlock& code, uint16_t at, uint16_t region) {
    auto put = [&](std::initializer_list<uint8_t> bytes) {
        uint16_t address = at;
        for (uint8_t byte : bytes) code[address++] = byte;
    };
    const auto low = static_cast<uint8_t>(random.below(region));
    switch (random.below(15)) {
    case 0: put({0x80, 0xFE}); break;                                          // SJMP $
    case 1: {                                                                   // AJMP $
        const auto page = static_cast<uint8_t>(((at >> 8) & 0x07) << 5);
        put({static_cast<uint8_t>(page | 0x01), static_cast<uint8_t>(at)});
        break;
    }
    case 2: put({0x02, static_cast<uint8_t>(at >> 8), static_cast<uint8_t>(at)}); break;  // LJMP $
    case 3: put({0xF5, 0x99}); break;                                           // MOV SBUF,A
    case 4: put({0xE5, 0x99}); break;                                           // MOV A,SBUF
    case 5: put({0x30, 0x99, 0xFD}); break;                                     // JNB TI,$
    case 6: put({0x75, 0xD0, static_cast<uint8_t>(random.below(4) << 3)}); break;  // MOV PSW,#bank
    case 7: put({0xD2, static_cast<uint8_t>(0xD3 + random.below(2))}); break;  // SETB RS0 / RS1
    case 8: put({0x90, 0x00, low, 0xF0}); break;                                // MOV DPTR,#code; MOVX [DPTR],A
    case 9: put({0xE5, static_cast<uint8_t>(0x90 + (random.below(4) << 4))}); break;  // MOV A,Pn
    case 10: put({0x80, static_cast<uint8_t>(-static_cast<int>(random.below(40)) - 2)}); break;  // SJMP back
    case 11: put({0x02, 0xFF, static_cast<uint8_t>(0xC0 + random.below(0x40))}); break;  // LJMP near FFFF
    case 12:
    case 13: {  // a pair that the run loop handles as one, its operands random
        const auto [first, second] = pairedOpcodes[random.below(pairedOpcodes.size())];
        uint16_t address = at;
        code[address] = first;
        for (unsigned k = 1; k < opcodeFacts(first).length; ++k) code[++address] = random.byte();
        code[++address] = second;
        for (unsigned k = 1; k < opcodeFacts(second).length; ++k) code[++address] = random.byte();
        break;
    }
    default: put({0x02, 0x00, low}); break;                                     // LJMP into the code
    }
}

struct LockstepCase {
    const char* name;
    bool overlapped;
    bool hardwareEmulation;
    uint32_t seed;
};

void PrintTo(const LockstepCase& c, std::ostream* out) { *out << c.name; }

// The stop table's names; UserStop, which batch mode names by its cause, as "user-stop".
std::string stopName(RunStop stop) {
    const std::string_view name = runStopFacts(stop).batchName;
    return std::string(name.empty() ? "user-stop" : name);
}

std::string describeRun(const RunResult& r) {
    return stopName(r.stop) + " after " + std::to_string(r.executed);
}

class Lockstep : public ::testing::TestWithParam<LockstepCase> {};

// Both machines as one simulated processor, with their own peripherals.
struct Twin {
    Twin(const LockstepCase& c, uint32_t seed)
        : machine(c.overlapped), serial(machine, seed), link(machine, seed * 7 + 1), poll{machine, Random(seed * 3 + 5)} {
        machine.serial = &serial;
        machine.link = &link;
        machine.hardwareEmulation = c.hardwareEmulation;
        machine.hooks.keyboardPoll = [this] { return poll(); };
    }
    Machine machine;
    ScriptedSerial serial;
    ScriptedLink link;
    ScriptedPoll poll;
};

TEST_P(Lockstep, FastRunsMatchSingleStepsAtEveryStop) {
    const LockstepCase& c = GetParam();
    Random random(c.seed);
    uint64_t instructions = 0;
    std::array<int, loopStopCount> stopsSeen{};
    unsigned polls = 0;
    for (int program = 0; program < 24; ++program) {
        const uint32_t peripheralSeed = random.next();
        Twin fast(c, peripheralSeed);
        Twin stepped(c, peripheralSeed);
        resetProcessor(fast.machine);
        // A small region, so that the jumps land in the code.
        const auto region = static_cast<uint16_t>(0x40 + random.below(0x200));
        MemoryBlock& code = *fast.machine.program;
        for (uint16_t a = 0; a < region; ++a) code[a] = random.chance(97) ? 0xA5 : random.byte();
        for (int piece = 0, pieces = static_cast<int>(region / 6); piece < pieces; ++piece) {
            plantPiece(random, code, static_cast<uint16_t>(random.below(region)), region);
        }
        // And a way back from the end of the region.
        code[region] = 0x02;
        code[region + 1] = 0x00;
        code[region + 2] = static_cast<uint8_t>(random.below(0x40));
        // The last bytes of memory, reached by the LJMPs near FFFF: straight
        // runs from there pass the end of memory into the region.
        for (unsigned a = 0xFFC0; a <= 0xFFFF; ++a) code[a] = random.chance(97) ? 0xA5 : random.byte();
        for (auto& byte : fast.machine.iram) byte = random.byte();
        fast.machine.cpu.sp = static_cast<uint8_t>(0x30 + random.below(0x40));
        fast.machine.cpu.psw = static_cast<uint8_t>(random.below(4) << 3);

        resetProcessor(stepped.machine);
        *stepped.machine.program = *fast.machine.program;
        stepped.machine.iram = fast.machine.iram;
        stepped.machine.cpu = fast.machine.cpu;

        for (int run = 0; run < 30; ++run) {
            std::vector<uint16_t> breakpoints;
            if (random.chance(2)) {
                for (uint32_t k = 0, n = 1 + random.below(10); k < n; ++k) {
                    breakpoints.push_back(static_cast<uint16_t>(random.below(region)));
                }
            }
            RunLimits limits;
            // Short counts, longer ones, and counts beyond the longest straight
            // run, which the loop serves faster until it comes near them.
            limits.maxInstructions = random.chance(3)   ? 1 + random.below(8)
                                     : random.chance(4) ? 0xFF00 + random.below(0x20000)
                                                        : 1 + random.below(20000);
            limits.breakpoints = breakpoints;
            limits.stopOnSelfLoop = !random.chance(4);
            if (random.chance(6)) {
                fast.machine.keyRequest = true;  // armed before the run begins
                stepped.machine.keyRequest = true;
            }

            for (Twin* twin : {&fast, &stepped}) {
                // beginRun clears the request; one armed before the run is armed again after it.
                const bool armed = twin->machine.keyRequest.load();
                beginRun(twin->machine);
                twin->machine.keyRequest = armed;
            }
            const RunResult fastResult = runInstructions(fast.machine, limits);
            const RunResult steppedResult = steppedRun(stepped.machine, limits);
            endRun(fast.machine);
            endRun(stepped.machine);
            instructions += steppedResult.executed;
            ++stopsSeen[static_cast<std::size_t>(steppedResult.stop)];

            const std::string where = std::string(c.name)
                                          .append(", program ")
                                          .append(std::to_string(program))
                                          .append(", run ")
                                          .append(std::to_string(run));
            ASSERT_EQ(describeRun(fastResult), describeRun(steppedResult)) << where;
            const std::string differences =
                describeDifferences(MachineImage::of(stepped.machine), MachineImage::of(fast.machine));
            ASSERT_EQ(differences, "") << where;
            ASSERT_EQ(fast.machine.trace.next, stepped.machine.trace.next) << where;
            ASSERT_TRUE(fast.machine.trace.entries == stepped.machine.trace.entries) << where;
            ASSERT_EQ(fast.serial.log, stepped.serial.log) << where;
            ASSERT_EQ(fast.link.log, stepped.link.log) << where;
            ASSERT_EQ(fast.poll.polls, stepped.poll.polls) << where;

            polls = std::max(polls, stepped.poll.polls);
            // Off the stop now and then, as a user who moves the PC would.
            if (random.chance(3) || fastResult.stop == RunStop::UndefinedOpcode) {
                const auto pc = static_cast<uint16_t>(random.below(region));
                fast.machine.cpu.pc = pc;
                stepped.machine.cpu.pc = pc;
            }
        }
    }
    // The random programs must run long enough, and reach every kind of stop
    // and the key service, for the comparison to mean something.
    EXPECT_GT(instructions, 100000u);
    for (std::size_t stop = 0; stop < stopsSeen.size(); ++stop) {
        EXPECT_GT(stopsSeen[stop], 0) << describeRun({static_cast<RunStop>(stop), 0});
    }
    EXPECT_GT(polls, 0u);
    std::string seen;
    for (std::size_t stop = 0; stop < stopsSeen.size(); ++stop) {
        seen += (stop == 0 ? " " : ", ") + std::to_string(stopsSeen[stop]) + " " + stopName(static_cast<RunStop>(stop));
    }
    std::printf("%s: %llu instructions; stops:%s\n", c.name, static_cast<unsigned long long>(instructions),
                seen.c_str());
}

const LockstepCase lockstepCases[] = {
    {"Separate", false, false, 0x1234},
    {"SeparateAgain", false, false, 0xBEEF},
    {"Overlapped", true, false, 0x5150},
    {"OverlappedAgain", true, false, 0x7777},
    {"HardwareEmulation", false, true, 0x4242},
    {"OverlappedWithHardwareEmulation", true, true, 0x0C0D},
};

INSTANTIATE_TEST_SUITE_P(RandomPrograms, Lockstep, ::testing::ValuesIn(lockstepCases),
                         [](const ::testing::TestParamInfo<LockstepCase>& info) { return info.param.name; });

// Runs two begun machines to their stops, one by the threaded loop and one
// by single steps, ends both runs and holds them to each other: the stop and
// count, the machine and the trace. Gives the stepped run's result.
RunResult expectFastRunAsSteps(Machine& fast, Machine& stepped, const RunLimits& limits) {
    const RunResult fastResult = runInstructions(fast, limits);
    const RunResult steppedResult = steppedRun(stepped, limits);
    endRun(fast);
    endRun(stepped);
    EXPECT_EQ(describeRun(fastResult), describeRun(steppedResult));
    EXPECT_EQ(describeDifferences(MachineImage::of(stepped), MachineImage::of(fast)), "");
    EXPECT_EQ(fast.trace.next, stepped.trace.next);
    EXPECT_TRUE(fast.trace.entries == stepped.trace.entries);
    return steppedResult;
}

// Straight runs that pass FFFF, against single steps: the run loop meets the
// end of memory in its opcode fetch and must carry on at 0000 as a step does,
// whatever straddles the end, and with the stops looked at as always.
struct WrapCase {
    const char* name;
    std::vector<uint8_t> top;     // the last bytes of memory
    std::vector<uint8_t> bottom;  // from 0000
    uint64_t maxInstructions;
    std::vector<uint16_t> breakpoints;
};

void PrintTo(const WrapCase& c, std::ostream* out) { *out << c.name; }

class WrapPastFFFF : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapPastFFFF, RunsAsSingleStepsDo) {
    const WrapCase& c = GetParam();
    Machine fast;
    Machine stepped;
    for (Machine* m : {&fast, &stepped}) {
        resetProcessor(*m);
        const auto top = static_cast<uint16_t>(0x10000 - c.top.size());
        loadCode(*m, top, c.top);
        loadCode(*m, 0x0000, c.bottom);
        m->cpu.pc = top;
        beginRun(*m);
    }
    RunLimits limits;
    limits.maxInstructions = c.maxInstructions;
    limits.breakpoints = c.breakpoints;
    limits.stopOnSelfLoop = true;
    expectFastRunAsSteps(fast, stepped, limits);
}

const WrapCase wrapCases[] = {
    // INC A at FFFF, then SJMP $ at 0000.
    {"OneByteInstructionAtFFFF", {0x04}, {0x80, 0xFE}, 0, {}},
    // MOV A,#5A at FFFF takes its operand from 0000.
    {"TwoByteInstructionAtFFFF", {0x74}, {0x5A, 0x80, 0xFE}, 0, {}},
    // MOV DPTR,#1234 at FFFE and FFFF, its operands on both sides of the end.
    {"ThreeByteInstructionAtFFFE", {0x90, 0x12}, {0x34, 0x80, 0xFE}, 0, {}},
    {"ThreeByteInstructionAtFFFF", {0x90}, {0x12, 0x34, 0x80, 0xFE}, 0, {}},
    // An SJMP $ at FFFE, and an AJMP at FFFE, whose page is that of 0000.
    {"SjmpToItselfAtFFFE", {0x80, 0xFE}, {}, 0, {}},
    {"AjmpAtFFFEJumpsIntoPageZero", {0x01, 0x10}, {}, 0, {0x0010}},
    // NOPs all through memory and round again: the count, the fold of the
    // trace and the hand-over near the limit, far past the end.
    {"NopsRoundMemoryTwiceToTheCount", {0x00}, {}, 0x24567, {}},
    {"NopsToABreakpointAfterTheWrap", {0x00}, {}, 0, {0x0003}},
    {"NopsToABreakpointAtZero", {0x00, 0x00, 0x00}, {}, 0, {0x0000}},
    {"CountEndingOnTheWrap", {0x00, 0x00, 0x00, 0x00}, {}, 4, {}},
    // A real undefined opcode at FFFF stays one.
    {"UndefinedOpcodeAtFFFF", {0x00, 0xA5}, {}, 0, {}},
    {"UndefinedOpcodeAtZeroAfterTheWrap", {0x00, 0x00}, {0xA5}, 0, {}},
};

INSTANTIATE_TEST_SUITE_P(Layouts, WrapPastFFFF, ::testing::ValuesIn(wrapCases),
                         [](const ::testing::TestParamInfo<WrapCase>& info) { return info.param.name; });

// Every pair the loop handles with one dispatch, one after the other in a
// loop long enough for the fast handlers, against single steps: random
// programs come upon only some of the pairs. The operands are internal
// memory, branches go to the next instruction, DPTR points past the code
// (into it when memory is overlapped, so that the MOVX writes of a pair's
// second instruction bring the dispatch table up to date).
struct PairRunCase {
    const char* name;
    bool overlapped;
    uint16_t dptr;
};

void PrintTo(const PairRunCase& c, std::ostream* out) { *out << c.name; }

class EveryPair : public ::testing::TestWithParam<PairRunCase> {};

TEST_P(EveryPair, RunsAsSingleStepsDo) {
    const PairRunCase& c = GetParam();
    constexpr uint16_t start = 0x0100;
    std::vector<uint8_t> code;
    unsigned laidOut = 0;
    for (const auto& [first, second] : pairedOpcodes) {
        // A second instruction that leaves the straight line for good cannot be followed.
        // A relative branch is laid out to its next instruction, SJMP among them.
        const auto relative = [](uint8_t opcode) {
            return opcodeFacts(opcode).kind == OpcodeKind::ConditionalJump || opcode == 0x80;
        };
        if (opcodeFacts(second).kind != OpcodeKind::Plain && !relative(second)) continue;
        for (const uint8_t opcode : {first, second}) {
            code.push_back(opcode);
            for (unsigned k = 1; k < opcodeFacts(opcode).length; ++k) {
                code.push_back(static_cast<uint8_t>(0x30 + code.size() % 0x40));
            }
            if (relative(opcode)) code.back() = 0x00;
        }
        ++laidOut;
    }
    // 256 rounds, counted down in TH0, which no pair touches, then SJMP $: the
    // run ends on the fast handlers, so that the trace ring holds the pairs' records.
    code.insert(code.end(), {0xD5, 0x8C, 0x02,                                                  // DJNZ TH0,+2
                             0x80, 0xFE,                                                        // SJMP $
                             0x02, static_cast<uint8_t>(start >> 8), static_cast<uint8_t>(start)});  // LJMP back
    ASSERT_GE(laidOut, pairedOpcodes.size() * 3 / 4) << "too few pairs fall through to be laid out";

    Machine fast(c.overlapped);
    Machine stepped(c.overlapped);
    for (Machine* m : {&fast, &stepped}) {
        resetProcessor(*m);
        loadCode(*m, start, code);
        m->cpu.pc = start;
        m->cpu.sp = 0x70;
        m->cpu.dptr = c.dptr;
        beginRun(*m);
    }
    RunLimits limits;
    limits.maxInstructions = 0x100000;  // far beyond the rounds and the longest straight run
    limits.stopOnSelfLoop = true;
    const RunResult steppedResult = expectFastRunAsSteps(fast, stepped, limits);
    if (!c.overlapped || c.dptr != start) {
        EXPECT_EQ(steppedResult.stop, RunStop::SelfLoop);
    }
    EXPECT_TRUE(*fast.program == *stepped.program);
}

const PairRunCase pairRunCases[] = {
    {"Separate", false, 0x2000},
    {"OverlappedWritingPastTheCode", true, 0x2000},
    {"OverlappedWritingIntoTheCode", true, 0x0100},
};

INSTANTIATE_TEST_SUITE_P(Layouts, EveryPair, ::testing::ValuesIn(pairRunCases),
                         [](const ::testing::TestParamInfo<PairRunCase>& info) { return info.param.name; });

// A run with no limit, during which another thread arms the key request as
// the key reader of a full-speed run does, once the run is under way: the
// request is armed at the start too, and the poll before the first
// instruction lets the run go on and the other thread arm it, however late
// the run's own thread started. Every later poll is the test's.
RunResult runArmedFromAnotherThread(Machine& m, const std::function<bool()>& poll) {
    std::atomic<bool> underWay{false};
    m.hooks.keyboardPoll = [&] {
        if (underWay.load()) return poll();
        underWay.store(true);
        underWay.notify_one();
        return true;
    };
    beginRun(m);
    m.keyRequest.store(true, std::memory_order_relaxed);
    std::thread notifier([&] {
        underWay.wait(false);
        m.keyRequest.store(true, std::memory_order_relaxed);
    });
    const RunResult result = runInstructions(m, RunLimits{});
    notifier.join();
    endRun(m);
    return result;
}

// Memory full of NOPs gives a straight run that never ends: a request armed
// by another thread must still end it.
TEST(KeyRequest, ArmedFromAnotherThreadEndsAStraightRunRoundAllOfMemory) {
    Machine m;
    resetProcessor(m);
    const RunResult result = runArmedFromAnotherThread(m, [] { return false; });
    EXPECT_EQ(result.stop, RunStop::UserStop);
    ASSERT_GE(result.executed, 1u);
    EXPECT_EQ(m.cpu.pc, result.executed & 0xFFFF) << "every NOP counted";
    EXPECT_EQ(m.trace.next, result.executed % TraceBuffer::size);
    EXPECT_EQ(m.trace.entries[(m.trace.next + TraceBuffer::size - 1) % TraceBuffer::size],
              static_cast<uint16_t>(result.executed - 1));
}

// A request armed by another thread, as the key reader of a full-speed run
// arms it, ends a run that nothing else would end.
TEST(KeyRequest, ArmedFromAnotherThreadEndsAnEndlessRun) {
    Machine m;
    resetProcessor(m);
    loadCode(m, 0x0000, {0x04, 0x80, 0xFD});  // INC A; SJMP back
    std::atomic<bool> polled{false};
    const RunResult result = runArmedFromAnotherThread(m, [&] {
        polled = true;
        return false;
    });
    EXPECT_EQ(result.stop, RunStop::UserStop);
    EXPECT_TRUE(polled.load());
    EXPECT_FALSE(m.keyRequest.load());
    EXPECT_EQ(m.trace.next, result.executed % TraceBuffer::size);
}

}  // namespace
}  // namespace tarno::test

#include "cpu/run_history.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cpu/addressing.h"
#include "cpu/machine_copy.h"
#include "cpu/sfr_addresses.h"
#include "cpu/stop_conditions.h"
#include "cpu/watched_run.h"
#include "cpu/watched_run.h"
#include "io/serial_port.h"
#include "support/xorshift_random.h"

namespace tarno::test {
namespace {

// A random program over a small region, every opcode but A5 among its
// bytes, with pieces that use the serial port and jumps that keep it in
// the region; random registers and memories.
void generateProgram(Machine& m, Random& random) {
    resetProcessor(m);
    const auto region = static_cast<uint16_t>(0x80 + random.below(0x300));
    MemoryBlock& code = *m.program;
    for (uint16_t a = 0; a < region; ++a) {
        const uint8_t byte = random.byte();
        code[a] = byte == 0xA5 ? 0x00 : byte;
    }
    for (int piece = 0; piece < region / 8; ++piece) {
        auto at = static_cast<uint16_t>(random.below(region - 4));
        const auto put = [&](std::initializer_list<uint8_t> bytes) {
            for (uint8_t b : bytes) code[at++] = b;
        };
        switch (random.below(6)) {
        case 0: put({0xF5, 0x99}); break;        // MOV SBUF,A
        case 1: put({0xE5, 0x99}); break;        // MOV A,SBUF
        case 2: put({0x30, 0x98, 0x02}); break;  // JNB RI,+2
        case 3: put({0xC2, 0x98}); break;        // CLR RI
        case 4: put({0xE5, 0x98}); break;        // MOV A,SCON
        default: put({0x02, 0x00, static_cast<uint8_t>(random.below(0x80))}); break;  // LJMP into the code
        }
    }
    // Whatever runs off the end of the region, or jumps out of it, comes back.
    for (uint32_t a = region; a < 0x10000; a += 3) {
        code[a] = 0x02;
        if (a + 2 < 0x10000) {
            code[a + 1] = 0x00;
            code[a + 2] = static_cast<uint8_t>(random.below(0x40));
        }
    }
    code[0xFFFF] = 0x00;
    for (auto& b : m.iram) b = random.byte();
    for (auto& b : m.sfr.bytes) b = random.byte();
    if (!m.overlapped()) {
        for (uint32_t a = 0; a < 0x10000; a += 97) (*m.external)[a] = random.byte();
    }
    m.cpu.a = random.byte();
    m.cpu.sp = random.byte();
    m.cpu.psw = random.byte();
    m.cpu.dptr = static_cast<uint16_t>(random.next());
}

// A machine as the screen program has it: the simulated serial port, and a
// poll that gives the receiver a byte now and then, as typed keys come.
struct Rig {
    Rig(bool overlapped, HistoryBounds bounds, uint32_t inputSeed)
        : machine(std::make_unique<Machine>(overlapped)), history(bounds), inputs(inputSeed) {
        port.transmit = [this](uint8_t byte) {
            sent.push_back(byte);
            if (typing && inputs.below(3) == 0) machine->keyRequest.store(true, std::memory_order_relaxed);
        };
        port.foundNoInput = [this] {
            if (typing && inputs.below(50) == 0) machine->keyRequest.store(true, std::memory_order_relaxed);
        };
        machine->serial = &port;
        machine->hooks.keyboardPoll = [this] {
            if (!typing) return true;
            const uint8_t key = inputs.byte();
            serialReceive(machine->sfr, key);
            ++keysDelivered;
            history.inputArrived(key);
            return !history.inputWaiting();
        };
    }
    PortCounterRefs counters() { return {port.written, keysDelivered}; }
    RunResult run(uint64_t count) {
        history.sync(*machine, counters().get());
        beginRun(*machine);
        const RunResult r = history.run(*machine, counters(), RunLimits{count, {}, false});
        endRun(*machine);
        history.settle(*machine, counters().get(), r.stop == RunStop::UndefinedOpcode);
        return r;
    }
    void step() {
        history.sync(*machine, counters().get());
        beginRun(*machine);
        const StepOutcome outcome = stepInstruction(*machine);
        endRun(*machine);
        history.stepped(*machine, counters(), outcome == StepOutcome::Executed ? 1 : 0);
        history.settle(*machine, counters().get(), outcome == StepOutcome::UndefinedOpcode);
    }
    void moveBack(uint64_t n) {
        history.sync(*machine, counters().get());
        history.moveTo(*machine, counters(), history.now() - n);
    }

    std::unique_ptr<Machine> machine;
    SerialPort port;
    uint64_t keysDelivered = 0;
    RunHistory history;
    Random inputs;
    bool typing = true;
    std::vector<uint8_t> sent;
};

// Between runs PSW holds CY, AC and OV; ArithmeticFlags only during a run.
std::string differences(const Machine& a, const Machine& b) {
    std::string text;
    if (!(a.cpu == b.cpu)) text += " registers";
    if (a.iram != b.iram) text += " iram";
    if (a.sfr.bytes != b.sfr.bytes) text += " sfr";
    if (a.trace.entries != b.trace.entries || a.trace.next != b.trace.next) text += " trace";
    if (a.programStore.bytes != b.programStore.bytes) text += " program";
    if (!a.overlapped() && *a.dataBlock != *b.dataBlock) text += " data";
    return text;
}

struct PropertyCase {
    const char* name;
    bool overlapped;
    uint64_t interval;
};
void PrintTo(const PropertyCase& c, std::ostream* os) { *os << c.name; }

class HistoryProperty : public ::testing::TestWithParam<PropertyCase> {};

// Run N (in runs and steps, keys arriving), step back N: the machine, the
// serial port's counts and all, is as it was at the start.
TEST_P(HistoryProperty, BackAsFarAsWasRunGivesTheStart) {
    const PropertyCase& c = GetParam();
    Random random(0xC0FFEE + static_cast<uint32_t>(c.interval));
    for (int program = 0; program < 12; ++program) {
        Rig rig(c.overlapped, HistoryBounds{std::size_t{64} << 20, c.interval}, random.next());
        generateProgram(*rig.machine, random);
        Machine start(c.overlapped);
        rig.history.sync(*rig.machine, rig.counters().get());
        restoreMachine(start, captureMachine(*rig.machine));
        const uint64_t written = rig.port.written;
        uint64_t n = 0;
        for (int part = 0; part < 4; ++part) {
            n += rig.run(1 + random.below(5000)).executed;
            for (uint32_t s = random.below(20); s > 0; --s, ++n) rig.step();
        }
        ASSERT_EQ(rig.history.now() - rig.history.oldest(), n) << "program " << program;
        rig.moveBack(n);
        EXPECT_EQ(differences(*rig.machine, start), "") << "program " << program << " after " << n;
        EXPECT_EQ(rig.port.written, written);
        EXPECT_EQ(rig.keysDelivered, 0u);
    }
}

// Run, step back K, run K again: the same machine as the run that was never
// interrupted, and the same bytes sent; the recorded keys come in again at
// their counts.
TEST_P(HistoryProperty, BackKAndForwardKAgainMatchesTheUninterruptedRun) {
    const PropertyCase& c = GetParam();
    Random random(0xBEEF + static_cast<uint32_t>(c.interval));
    uint64_t keysReplayed = 0;
    for (int program = 0; program < 12; ++program) {
        const uint32_t programSeed = random.next();
        const uint32_t inputSeed = random.next();
        const HistoryBounds bounds{std::size_t{64} << 20, c.interval};
        Rig straight(c.overlapped, bounds, inputSeed);
        Rig again(c.overlapped, bounds, inputSeed);
        Random p1(programSeed), p2(programSeed);
        generateProgram(*straight.machine, p1);
        generateProgram(*again.machine, p2);
        const uint64_t n = 2000 + random.below(20000);
        straight.run(n);
        again.run(n);
        ASSERT_EQ(differences(*straight.machine, *again.machine), "");
        const uint64_t k = 1 + random.below(static_cast<uint32_t>(n));
        again.moveBack(k);
        // Forward again: no new keys, only the recorded ones.
        again.typing = false;
        const std::size_t sentBefore = again.sent.size();
        const uint64_t keysBefore = again.keysDelivered;
        const uint64_t half = k / 2;
        for (uint64_t s = 0; s < std::min<uint64_t>(half, 7); ++s) again.step();
        const uint64_t stepped = std::min<uint64_t>(half, 7);
        again.run(k - stepped);
        EXPECT_EQ(differences(*straight.machine, *again.machine), "") << "program " << program << " back " << k;
        EXPECT_EQ(straight.keysDelivered, again.keysDelivered);
        keysReplayed += again.keysDelivered - keysBefore;
        EXPECT_EQ(straight.port.written, again.port.written);
        ASSERT_LE(sentBefore, again.sent.size());
        const std::vector<uint8_t> resent(again.sent.begin() + static_cast<std::ptrdiff_t>(sentBefore), again.sent.end());
        const std::vector<uint8_t> tail(straight.sent.end() - static_cast<std::ptrdiff_t>(resent.size()),
                                        straight.sent.end());
        EXPECT_EQ(resent, tail);
    }
    // Keys came in the part run again, and only the record gave them.
    EXPECT_GT(keysReplayed, 0u);
}

INSTANTIATE_TEST_SUITE_P(Programs, HistoryProperty,
                         ::testing::Values(PropertyCase{"ManySnapshots", false, 700},
                                           PropertyCase{"ManySnapshotsOverlapped", true, 331},
                                           PropertyCase{"FewSnapshots", false, uint64_t{1} << 22}),
                         [](const auto& info) { return std::string(info.param.name); });

// A byte written by one routine and then by another; the stack bytes by the calls.
constexpr uint8_t twoWriters[] = {
    0x12, 0x00, 0x20,  // 0000 LCALL 0020
    0x12, 0x00, 0x30,  // 0003 LCALL 0030
    0x90, 0x12, 0x34,  // 0006 MOV DPTR,#1234
    0xF0,              // 0009 MOVX @DPTR,A
    0x80, 0xFE,        // 000A SJMP $
};
constexpr uint8_t firstWriter[] = {0x75, 0x30, 0x11, 0x22};               // 0020 MOV 30,#11; RET
constexpr uint8_t secondWriter[] = {0x78, 0x30, 0x76, 0x11, 0x22};        // 0030 MOV R0,#30; MOV @R0,#11; RET

struct WriterRig : Rig {
    explicit WriterRig(uint64_t interval) : Rig(false, HistoryBounds{std::size_t{64} << 20, interval}, 1) {
        typing = false;
        resetProcessor(*machine);
        std::copy(std::begin(twoWriters), std::end(twoWriters), machine->program->begin());
        std::copy(std::begin(firstWriter), std::end(firstWriter), machine->program->begin() + 0x20);
        std::copy(std::begin(secondWriter), std::end(secondWriter), machine->program->begin() + 0x30);
    }
    LastWrite ask(MemorySpace space, uint16_t address) {
        history.sync(*machine, counters().get());
        return history.lastWriter(*machine, counters(), space, address, 1'000'000);
    }
};

struct WriterCase {
    const char* name;
    MemorySpace space;
    uint16_t address;
    LastWrite::Kind kind;
    uint64_t count;  // instructions before the writer
    uint16_t pc;
};

class LastWriter : public ::testing::TestWithParam<uint64_t> {};

// The second routine writes the same value the first one did: still the last writer.
TEST_P(LastWriter, FindsTheLastInstructionThatWroteEachByte) {
    const WriterCase cases[] = {
        {"the second routine", MemorySpace::Internal, 0x30, LastWrite::Kind::Instruction, 5, 0x0032},
        {"R0 of the second routine", MemorySpace::Internal, 0x00, LastWrite::Kind::Instruction, 4, 0x0030},
        {"the second call's return address", MemorySpace::Internal, 0x09, LastWrite::Kind::Instruction, 3, 0x0003},
        {"the MOVX", MemorySpace::Data, 0x1234, LastWrite::Kind::Instruction, 8, 0x0009},
        {"a byte never written", MemorySpace::Internal, 0x31, LastWrite::Kind::NotFound, 0, 0},
    };
    for (const WriterCase& c : cases) {
        WriterRig rig(GetParam());
        rig.run(60);
        const uint16_t pcBefore = rig.machine->cpu.pc;
        const LastWrite w = rig.ask(c.space, c.address);
        EXPECT_EQ(w.kind, c.kind) << c.name;
        EXPECT_EQ(w.count, c.count) << c.name;
        EXPECT_EQ(w.pc, c.pc) << c.name;
        // The question leaves the machine where it was.
        EXPECT_EQ(rig.history.now(), 60u) << c.name;
        EXPECT_EQ(rig.machine->cpu.pc, pcBefore) << c.name;
        // And the state before the writer is where that instruction starts.
        if (c.kind == LastWrite::Kind::Instruction) {
            rig.history.moveTo(*rig.machine, rig.counters(), w.count);
            EXPECT_EQ(rig.machine->cpu.pc, c.pc) << c.name;
        }
    }
}

TEST_P(LastWriter, AByteChangedByHandAfterTheWriteIsSaidToBe) {
    WriterRig rig(GetParam());
    rig.run(100);
    rig.machine->iram[0x30] = 0x99;  // the editor
    rig.run(50);
    const LastWrite w = rig.ask(MemorySpace::Internal, 0x30);
    EXPECT_EQ(w.kind, LastWrite::Kind::ByHand);
    EXPECT_EQ(w.count, 100u);
}

// With the memories overlapped a MOVX writes program memory: the P editor's
// question finds it as the D editor's does.
TEST(LastWriterOverlapped, AMovxIsTheLastWriterOfProgramMemoryToo) {
    Rig rig(true, HistoryBounds{std::size_t{64} << 20, 2}, 1);
    rig.typing = false;
    resetProcessor(*rig.machine);
    const uint8_t code[] = {0x90, 0x01, 0x00, 0xF0, 0x80, 0xFE};  // MOV DPTR,#0100; MOVX @DPTR,A; SJMP $
    std::copy(std::begin(code), std::end(code), rig.machine->program->begin());
    rig.run(10);
    for (const MemorySpace space : {MemorySpace::Program, MemorySpace::Data}) {
        rig.history.sync(*rig.machine, rig.counters().get());
        const LastWrite w = rig.history.lastWriter(*rig.machine, rig.counters(), space, 0x0100, 1000);
        EXPECT_EQ(w.kind, LastWrite::Kind::Instruction);
        EXPECT_EQ(w.count, 1u);
        EXPECT_EQ(w.pc, 0x0003);
    }
}

INSTANTIATE_TEST_SUITE_P(Intervals, LastWriter, ::testing::Values(uint64_t{1}, uint64_t{2}, uint64_t{3}, uint64_t{1000}),
                         [](const auto& info) { return "snapshot_every_" + std::to_string(info.param); });

// The record stays within its bound however long the run: the oldest
// snapshots go, and stepping back reaches as far as the oldest one left.
TEST(HistoryBound, TheOldestSnapshotsGoAndTheRestStillStepBack) {
    const HistoryBounds bounds{std::size_t{2} << 20, 5000};
    Rig rig(false, bounds, 9);
    Random random(5);
    generateProgram(*rig.machine, random);
    for (int run = 0; run < 40; ++run) {
        rig.run(25'000);
        EXPECT_LE(rig.history.bytesHeld(), bounds.maxBytes);
    }
    EXPECT_EQ(rig.history.now(), 1'000'000u);
    EXPECT_GT(rig.history.oldest(), 0u);
    EXPECT_GE(rig.history.snapshotCount(), 10u);
    // The oldest state left, reached by stepping back and by running to it again.
    const uint64_t oldest = rig.history.oldest();
    rig.moveBack(rig.history.now() - oldest - 1234);
    const MachineImage there = captureMachine(*rig.machine);
    rig.moveBack(1234);
    EXPECT_EQ(rig.history.now(), oldest);
    rig.typing = false;
    rig.run(1234);
    EXPECT_TRUE(sameMachine(*rig.machine, there));
}

// With the screen program's bounds a step back reaches past the last ten
// million instructions: the state there is the one a run stopped there has.
TEST(HistoryReach, BackTenMillionInstructionsWithTheDefaultBounds) {
    Random random(10);
    const uint32_t seed = random.next();
    Rig rig(false, HistoryBounds{}, 1);
    Rig twin(false, HistoryBounds{}, 1);
    rig.typing = twin.typing = false;
    Random p1(seed), p2(seed);
    generateProgram(*rig.machine, p1);
    generateProgram(*twin.machine, p2);
    rig.run(12'000'000);
    rig.moveBack(10'500'000);
    EXPECT_EQ(rig.history.now(), 1'500'000u);
    twin.run(1'500'000);
    EXPECT_EQ(differences(*rig.machine, *twin.machine), "");
    EXPECT_EQ(rig.port.written, twin.port.written);
}

// U: the last instruction before now that left the pc at a breakpoint.
TEST(BackToBreakpoint, StopsAtTheLastHitBeforeNowOrAtTheOldest) {
    for (const uint64_t interval : {uint64_t{4}, uint64_t{1000}}) {
        WriterRig rig(interval);
        rig.run(20);  // to the SJMP $, which loops from the 9th instruction on
        const std::vector<uint16_t> atSecondRoutine{0x0030};
        rig.history.sync(*rig.machine, rig.counters().get());
        ASSERT_EQ(rig.history.backToBreakpoint(*rig.machine, rig.counters(), atSecondRoutine), RunStop::Breakpoint);
        EXPECT_EQ(rig.history.now(), 4u);  // after the second LCALL
        EXPECT_EQ(rig.machine->cpu.pc, 0x0030);
        // From a breakpoint the next one back; none before it: the start.
        EXPECT_EQ(rig.history.backToBreakpoint(*rig.machine, rig.counters(), atSecondRoutine), std::nullopt);
        EXPECT_EQ(rig.history.now(), 0u);
        EXPECT_EQ(rig.machine->cpu.pc, 0x0000);
    }
}

// Watched runs go through the history in pieces: each stops where the
// watched run without the history stops, on a watchpoint hit or a
// conditional breakpoint at a piece's last instruction too.
TEST(WatchedPieces, StopWhereTheWatchedRunStops) {
    Random random(4242);
    unsigned watchStops = 0;
    for (int program = 0; program < 16; ++program) {
        const uint32_t seed = random.next();
        const uint64_t interval = 1 + random.below(40);
        Rig pieces(false, HistoryBounds{std::size_t{64} << 20, interval}, 3);
        Rig plain(false, HistoryBounds{}, 3);
        pieces.typing = plain.typing = false;
        Random p1(seed), p2(seed);
        generateProgram(*pieces.machine, p1);
        generateProgram(*plain.machine, p2);
        const auto watched = parseWatchpoint("internal:" + std::to_string(30 + random.below(50)) + ":w");
        const auto condition = parseBreakpointCondition(std::string("0010:A>80"));
        ASSERT_TRUE(watched.value && condition.value);
        StopConditions c1{{*watched.value}, {*condition.value}};
        StopConditions c2 = c1;
        const std::vector<uint16_t> breakpoints{0x0010};
        std::optional<WatchHit> h1, h2;
        pieces.history.sync(*pieces.machine, pieces.counters().get());
        for (int stop = 0; stop < 6; ++stop) {
            const uint64_t count = 1 + random.below(3000);
            beginRun(*pieces.machine);
            const RunResult a = pieces.history.run(
                *pieces.machine, pieces.counters(), RunLimits{count, breakpoints, false},
                [&](Machine& m, const RunLimits& l) { return runWatched(m, l, c1, h1); });
            endRun(*pieces.machine);
            beginRun(*plain.machine);
            const RunResult b = runWatched(*plain.machine, RunLimits{count, breakpoints, false}, c2, h2);
            endRun(*plain.machine);
            ASSERT_EQ(a.stop, b.stop) << "program " << program << " stop " << stop;
            ASSERT_EQ(a.executed, b.executed) << "program " << program << " stop " << stop;
            ASSERT_EQ(differences(*pieces.machine, *plain.machine), "");
            watchStops += a.stop == RunStop::Watchpoint ? 1 : 0;
        }
    }
    EXPECT_GT(watchStops, 0u);
}

// U stops at a watchpoint hit as at a breakpoint: the second routine's write.
TEST(BackToBreakpoint, StopsAtTheLastWatchpointHit) {
    WriterRig rig(3);
    rig.run(20);
    StopConditions conditions{{*parseWatchpoint("internal:30:w").value}, {}};
    std::optional<WatchHit> hit;
    rig.history.sync(*rig.machine, rig.counters().get());
    const auto found = rig.history.backToBreakpoint(*rig.machine, rig.counters(), {}, [&](Machine& m, const RunLimits& l) {
        return runWatched(m, l, conditions, hit);
    });
    EXPECT_EQ(found, RunStop::Watchpoint);
    EXPECT_EQ(rig.history.now(), 6u);  // after MOV @R0,#11
    EXPECT_EQ(rig.machine->cpu.pc, 0x0034);
}

// MOV R7,#10; L: CPL C; DJNZ R7,L; A5: the pc comes to 0002 after the
// first instruction and after every second one from there, with R7 one less
// each time.
struct TwoInstructionLoop : Rig {
    explicit TwoInstructionLoop(uint64_t interval, uint64_t report = uint64_t{1} << 20)
        : Rig(false, HistoryBounds{std::size_t{64} << 20, interval, report}, 1) {
        typing = false;
        resetProcessor(*machine);
        const uint8_t code[] = {0x7F, 0x0A, 0xB3, 0xDF, 0xFD, 0xA5};
        std::copy(std::begin(code), std::end(code), machine->program->begin());
    }
};

// Every hit of a breakpoint that a watched search goes back through is
// found, the one just before the piece of the search ends among them: with
// a condition, and with a plain breakpoint beside an unrelated watchpoint;
// the reports of the search's progress, however often, change nothing.
TEST(BackToBreakpoint, AWatchedSearchFindsEveryHitOfATwoInstructionLoop) {
    const struct {
        const char* name;
        const char* watchpoint;  // or none
        const char* condition;   // or none
    } cases[] = {
        {"a condition", nullptr, "0002:R7!=00"},
        {"a plain breakpoint and a watchpoint elsewhere", "internal:7F:w", nullptr},
    };
    for (const auto& c : cases) {
        for (const auto& [interval, report] : {std::pair<uint64_t, uint64_t>{3, 1u << 20}, {1000, 1u << 20}, {1000, 1},
                                              {1000, 2}, {4, 5}}) {
            TwoInstructionLoop rig(interval, report);
            rig.run(15);
            ASSERT_EQ(rig.machine->cpu.pc, 0x0002);
            StopConditions conditions;
            if (c.watchpoint) conditions.watchpoints.push_back(*parseWatchpoint(c.watchpoint).value);
            if (c.condition) conditions.breakpoints.push_back(*parseBreakpointCondition(c.condition).value);
            std::optional<WatchHit> hit;
            const PieceRun watched = [&](Machine& m, const RunLimits& l) {
                return runWatched(m, l, conditions, hit);
            };
            const std::vector<uint16_t> breakpoints{0x0002};
            rig.history.sync(*rig.machine, rig.counters().get());
            const SearchProgress goOn = [](uint64_t) { return true; };
            for (uint64_t expected : {13u, 11u, 9u, 7u, 5u, 3u, 1u}) {
                ASSERT_EQ(rig.history.backToBreakpoint(*rig.machine, rig.counters(), breakpoints, watched, goOn),
                          RunStop::Breakpoint)
                    << c.name << ", snapshots every " << interval << ", reports every " << report
                    << ", looking for " << expected;
                EXPECT_EQ(rig.history.now(), expected) << c.name << ", snapshots every " << interval;
                EXPECT_EQ(rig.machine->iram[7], 10 - (expected - 1) / 2) << c.name;
            }
            EXPECT_EQ(rig.history.backToBreakpoint(*rig.machine, rig.counters(), breakpoints, watched, goOn),
                      std::nullopt);
            EXPECT_EQ(rig.history.now(), 0u);
        }
    }
}

// A search back reports its progress every so many instructions run again;
// a report that answers false ends it with the machine, the count and the
// serial port's counts as they were.
TEST(SearchProgressReports, AReportThatAnswersFalseEndsTheSearchWhereItBegan) {
    WriterRig rig(1000);
    rig.history = RunHistory(HistoryBounds{std::size_t{64} << 20, 1000, 7});
    rig.run(60);
    rig.history.sync(*rig.machine, rig.counters().get());
    const MachineImage before = captureMachine(*rig.machine);
    const PortCounters portBefore = rig.counters().get();
    std::vector<uint64_t> reports;
    const SearchProgress endAtTheThird = [&](uint64_t ranAgain) {
        reports.push_back(ranAgain);
        return reports.size() < 3;
    };
    // A breakpoint the program never reaches: the search would go back to the start.
    const std::vector<uint16_t> never{0x0100};
    EXPECT_EQ(rig.history.backToBreakpoint(*rig.machine, rig.counters(), never, {}, endAtTheThird), RunStop::UserStop);
    EXPECT_EQ(reports, (std::vector<uint64_t>{7, 14, 21}));
    EXPECT_EQ(rig.history.now(), 60u);
    EXPECT_TRUE(sameMachine(*rig.machine, before));
    EXPECT_EQ(rig.counters().get(), portBefore);

    reports.clear();
    const LastWrite w = rig.history.lastWriter(*rig.machine, rig.counters(), MemorySpace::Internal, 0x31, 1'000'000,
                                               endAtTheThird);
    EXPECT_EQ(w.kind, LastWrite::Kind::Ended);
    EXPECT_EQ(w.searched, 21u);
    EXPECT_EQ(rig.history.now(), 60u);
    EXPECT_TRUE(sameMachine(*rig.machine, before));

    // Going on at every report finds what the search without reports finds.
    const SearchProgress goOn = [](uint64_t) { return true; };
    const LastWrite found = rig.history.lastWriter(*rig.machine, rig.counters(), MemorySpace::Internal, 0x30,
                                                   1'000'000, goOn);
    EXPECT_EQ(found.kind, LastWrite::Kind::Instruction);
    EXPECT_EQ(found.count, 5u);
    EXPECT_EQ(rig.history.backToBreakpoint(*rig.machine, rig.counters(), std::vector<uint16_t>{0x0030}, {}, goOn),
              RunStop::Breakpoint);
    EXPECT_EQ(rig.history.now(), 4u);
}

// A byte changed by hand before the first instruction was changed by hand,
// at the record's start as anywhere else: also after going back there.
TEST(LastWriterAtTheStart, AByteChangedBeforeTheFirstInstructionWasChangedByHand) {
    WriterRig rig(1000);
    rig.history.sync(*rig.machine, rig.counters().get());  // the record begins with the program as loaded
    rig.machine->iram[0x31] = 0x42;                         // the editor
    LastWrite w = rig.ask(MemorySpace::Internal, 0x31);
    EXPECT_EQ(w.kind, LastWrite::Kind::ByHand);
    EXPECT_EQ(w.count, 0u);
    w = rig.ask(MemorySpace::Internal, 0x32);
    EXPECT_EQ(w.kind, LastWrite::Kind::NotFound) << "a byte nobody changed";
    EXPECT_EQ(w.searched, 0u);

    rig.run(20);
    rig.moveBack(20);
    rig.machine->iram[0x33] = 0x17;
    w = rig.ask(MemorySpace::Internal, 0x33);
    EXPECT_EQ(w.kind, LastWrite::Kind::ByHand);
    EXPECT_EQ(w.count, 0u);
    w = rig.ask(MemorySpace::Internal, 0x31);
    EXPECT_EQ(w.kind, LastWrite::Kind::ByHand) << "the first change is still known";

    // The start marked before the record begins (the program as loaded): a
    // change made before the record's first look is known too.
    WriterRig marked(1000);
    marked.history.markStart(*marked.machine);
    EXPECT_FALSE(marked.history.recording());
    marked.machine->iram[0x31] = 0x42;
    w = marked.ask(MemorySpace::Internal, 0x31);
    EXPECT_EQ(w.kind, LastWrite::Kind::ByHand);
    EXPECT_EQ(w.count, 0u);
}

}  // namespace
}  // namespace tarno::test

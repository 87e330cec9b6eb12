// The full-speed run loop.
//
// runLoop carries out instructions until one of the stops of run_stops.h,
// as the single steps of cycle.cpp would, only faster; the lockstep test
// (tests/cpu/lockstep_test.cpp) holds the two to the same stops, counts,
// registers, trace and call-outs. The operations themselves are not here:
// every instruction is op::executeInstruction (instructions.h), folded by
// the compiler down to one opcode's case in each handler.
//
// Threaded code. Each handler is a label that ends in a dispatch of its own
// (goto *table[...]), so the host's branch predictor learns each opcode's
// successor from that opcode. The registers live in a RunningCore on the
// stack whose address never escapes, so they stay in host registers; every
// call out of the core hands them back to the Machine first (RunningCall).
//
// Two handler sets, 256 each, made by the TARNO_ macros below:
// - careful: after every instruction the count (as slot reaching
//   checkpoint), a breakpoint at the new pc, a jump to itself (only in the
//   handlers of SJMP, AJMP and LJMP). It dispatches by opcode
//   (carefulHandlers). It serves runs with breakpoints, and the end of a
//   counted run from the longest straight run before its limit on.
// - fast: for runs without breakpoints while the count limit is far. It
//   looks only after a control transfer (opcodeFacts().transfersControl),
//   after a call out of the core, and when a straight run passes FFFF.
// Every look goes to the label look:, which folds the trace if due, makes
// the tests of stopAfterInstruction (the one order: count, breakpoint,
// self-loop), serves the key request and picks the set for the next
// instruction. The three jumps go to selfLoop:, which makes the same tests;
// a careful handler that finds a breakpoint (the count not reached) goes
// straight to breakpointStop:.
//
// The dispatch table. The fast set dispatches through fastAt, a table of
// entry points by code address (a CodeIndex: 64 K addresses and the three
// bytes past FFFF), made at the start of a run that may run fast. A pc
// that may be past FFFF is a CodeAddress, whose only way to an index is
// fetchIndex(). Program memory changes during a run only by the program's
// own MOVX writes into overlapped memory (writesCodeWhenOverlapped): those
// handlers call codeWritten, which makes the entries of the written byte
// and of the three before it again.
//
// The wrap. ProgramStore holds three A5 bytes past FFFF (the wrap
// sentinel). A straight run that passes FFFF fetches one of them without a
// wrap test of its own; the A5 handler sees fetchedPastTheEnd(), and
// wrapped: takes the pc back to the bottom of memory, then looks.
//
// The pairs. The 64 opcode pairs of paired_opcodes.h, which SDCC's code
// executes most often one after the other (scripts/choose_pairs.sh chooses
// them, from the opcode table), have a handler each that runs the first
// instruction and goes straight on into the second: one dispatch for two.
// The first opcode must beginsPair() (goes on to the next instruction,
// writes no program memory). Only fastAt leads to them, where the entry of
// an address holds a pair when the opcode there and the one after it make
// one; no pair runs on past FFFF.
//
// The trace fold. The pc of every instruction begun goes into records, a
// buffer of the loop's own, at slot; lapBase + slot counts the instructions
// begun. When a look finds foldAt records or more, and at the stop, the last
// 4096 of them are copied into the Machine's ring, where single steps would
// have put them, and slot starts again.
//
// The key request. It is served before an instruction begins: before the
// first one; before the next one after any call out of the core (reload()
// sets checkpoint to slot and calledOut, which sends the next handler to
// look:), which is how the program's serial traffic, the link or the poll
// arm it; otherwise at a checkpoint, every keyPollInterval (1024)
// instructions, which the fast set only reaches at its next control
// transfer: within 1024 + 65536 instructions at the most.
//
// This file is built without the basic-block vectorizer and if-conversion
// (CMakeLists.txt): the vectorizer would pack the running registers into
// vector registers and unpack them at every instruction.
//
// To stop in a handler in gdb: every handler is a label of runLoop, named
// by its set and opcode (careful_E4, fast_E4) or pair number (pair_00 to
// pair_3F, pair n being pairedOpcodes[n]), and GCC gives each label its
// address in the debug information, at -O2 -g too:
//     (gdb) break -function tarno::runLoop -label fast_E4
// (also look, selfLoop, wrapped, stopped). The line information of all the
// handlers of a set points at its one TARNO_HANDLER_SET line, so a
// breakpoint by line stops in every handler of the set.
//
// Change an instruction:
// 1. Change its operation in instructions.h; both sets and the single step
//    use it, nothing here changes.
// 2. If its length, kind or program-memory writes change, change
//    opcode_table.h; the fast set's looks and the pairs follow from it.
// 3. Run the lockstep and conformance tests (ctest -R "Lockstep|onformance").
//    If it may begin a pair no more (or now may), run scripts/choose_pairs.sh
//    build/tarno and commit paired_opcodes.h (scripts.pairs-current fails
//    until then).
//
// Add a stop:
// 1. A value of RunStop and its row in runStops (run_stops.h); the README's
//    list of batch stops follows the table (RunStops test).
// 2. Tested after an instruction: a case in stopAfterInstruction, which
//    look:, selfLoop:, runStepped, the A command and the lockstep test call.
//    Make the handlers that can cause it reach look: (or selfLoop:) -- in the
//    fast set only transfers, call-outs and the wrap do -- or keep runs that
//    have it out of the fast set (mayRunFast).
// 3. A test in tests/cpu/cycle_test.cpp, and a way for the lockstep test's
//    random runs to reach it (stopsSeen counts every loop stop).
//
// Add a call-out (an operation that calls out of the core):
// 1. Make the call through callOut(m) (running_core.h): it hands the
//    registers to the Machine and takes them back after, and marks the
//    instruction so that the loop looks at its stops and the key request
//    before the next one. Nothing here changes.
// 2. Give the lockstep test's recording peripherals the device, so that
//    fast and stepped runs are compared with it.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <limits>

#include "cpu/operations.h"
#include "cpu/paired_opcodes.h"
#include "cpu/run_checks.h"
#include "cpu/run_loop.h"
#include "cpu/running_core.h"

// Every build compiles this file with optimisation (CMakeLists.txt gives a
// Debug build -O1): unoptimised, the threaded loop takes the compiler a
// quarter of an hour and more.
#ifndef __OPTIMIZE__
#error "the threaded run loop is built with optimisation on (-O1 or more)"
#endif

namespace tarno {

namespace {

static_assert(offsetof(ProgramStore, pastTheEnd) == 0x10000, "the bytes past FFFF follow program memory");

constexpr uint32_t addressSpace = 0x10000;

constexpr bool transfersControl(uint8_t opcode) { return opcodeFacts(opcode).transfersControl; }
constexpr bool writesCode(uint8_t opcode) { return opcodeFacts(opcode).writesCodeWhenOverlapped; }

// Between two looks of the fast set a straight run advances the pc one byte
// at least at a time from below 10000: no more instructions than this.
constexpr uint64_t longestStraightRun = addressSpace;
constexpr uint64_t keyPollInterval = 1024;
constexpr uint64_t foldAt = 0x10000;
using RunTrace = std::array<uint16_t, foldAt + longestStraightRun + 2>;

// The last records of the run's trace into the ring, where single steps
// would have put them.
[[gnu::noinline]] void foldTrace(TraceBuffer& trace, const RunTrace& records, uint64_t count) {
    constexpr uint64_t size = TraceBuffer::size;
    const uint64_t kept = std::min(count, size);
    // The first kept record goes where the ring stands kept records before its new end.
    const uint64_t end = (trace.next + count) & (size - 1);
    const uint64_t start = (end + size - kept) & (size - 1);
    const uint16_t* from = records.data() + (count - kept);
    const uint64_t first = std::min(kept, size - start);
    std::memcpy(trace.entries.data() + start, from, first * sizeof(uint16_t));
    std::memcpy(trace.entries.data(), from + first, (kept - first) * sizeof(uint16_t));
    trace.next = static_cast<uint16_t>(end);
}

// The address a MOVX write has written.
template <uint8_t Opcode>
[[gnu::always_inline]] inline uint16_t externalWritten(RunningCore& core) {
    if constexpr (Opcode == 0xF0) {
        return core.cpu.dptr;
    } else {
        return externalAddress(core, Opcode);
    }
}

// The fast set's entry points by code address, past FFFF included; indexed
// by CodeIndex alone, so that no address out of its range can be read.
class DispatchTable {
public:
    [[gnu::always_inline]] const void*& operator[](CodeIndex at) { return entries_[at.value()]; }

private:
    std::array<const void*, CodeIndex::count> entries_;
};
static_assert(sizeof(ProgramStore) == CodeIndex::count, "the table has an entry for every byte of the store");

// The pair handlers are written out in four rows of 16 (TARNO_PAIR_SET).
static_assert(pairedOpcodes.size() == 64, "the pair handlers come in four rows");
constexpr uint8_t noPair = 0xFF;

// The number of the pair by first opcode * 256 + second, or noPair. A pair
// whose first opcode may not begin one does not compile.
inline constexpr std::array<uint8_t, 0x10000> pairIndex = [] {
    std::array<uint8_t, 0x10000> index{};
    index.fill(noPair);
    for (uint8_t n = 0; n < pairedOpcodes.size(); ++n) {
        const auto [first, second] = pairedOpcodes[n];
        if (!beginsPair(first) || opcodeFacts(second).kind == OpcodeKind::Undefined) throw "not a pair";
        index[first * 256 + second] = n;
    }
    return index;
}();

// One opcode's operation as a function of its own, so that the compiler folds
// the switch down to that opcode's case before the operation is inlined into
// the run loop; inlined whole 512 times there, it costs minutes of compile time.
template <uint8_t Opcode>
[[gnu::always_inline]] inline bool executeOpcode(RunningCore& core) {
    return op::executeInstruction(core, Opcode);
}

// Labels can only be written out by the preprocessor: the handlers are made
// by these macros and nothing else. A record, the fetch, the dispatch:
#define TARNO_BEGIN_NEXT(set)                                                    \
    do {                                                                         \
        records[core.slot] = core.cpu.pc.address();                              \
        ++core.slot;                                                             \
        const CodeIndex at = core.cpu.pc.fetchIndex();                           \
        core.cpu.pc.advance();                                                   \
        if constexpr (Careful<Set::set>) {                                       \
            goto* carefulHandlers[opcodes(at)];                                  \
        } else {                                                                 \
            goto* fastAt[at];                                                    \
        }                                                                        \
    } while (false)

// One instruction from its opcode on: OPCODE is a constant expression, and
// the pc stands past the opcode byte.
#define TARNO_BODY(set, OPCODE)                                                                   \
    {                                                                                             \
        constexpr uint8_t opcode = OPCODE;                                                        \
        [[maybe_unused]] const auto start = static_cast<uint16_t>(core.cpu.pc.address() - 1);     \
        if constexpr (opcode == 0xA5) {                                                           \
            if (core.cpu.pc.fetchedPastTheEnd()) goto wrapped;                                    \
        }                                                                                         \
        core.calledOut = false;                                                                   \
        if (!executeOpcode<opcode>(core)) goto undefinedOpcode;                                   \
        if constexpr (writesCode(opcode)) {                                                       \
            if (core.external == core.program) codeWritten(externalWritten<opcode>(core));        \
        }                                                                                         \
        if constexpr (isJumpToSelf(opcode)) {                                                     \
            if (core.cpu.pc.standsAt(start) && limits.stopOnSelfLoop) [[unlikely]]               \
                goto selfLoop;                                                                    \
        }                                                                                         \
        if constexpr (Careful<Set::set>) {                                                        \
            if (core.slot >= core.checkpoint) [[unlikely]] goto look;                             \
            if (breakpoints.has(core.cpu.pc.address())) [[unlikely]] goto breakpointStop;         \
        } else if constexpr (transfersControl(opcode)) {                                          \
            if (core.slot >= core.checkpoint) [[unlikely]] goto look;                             \
        } else {                                                                                  \
            if (core.calledOut) [[unlikely]] goto look;                                           \
        }                                                                                         \
        TARNO_BEGIN_NEXT(set);                                                                    \
    }

#define TARNO_HANDLER(set, code) set##_##code : TARNO_BODY(set, 0x##code)

// A pair: the first opcode runs straight on, without a dispatch of its own,
// into the second, which is handled as by the fast set.
#define TARNO_PAIR(set, code)                                                                     \
    set##_##code : {                                                                              \
        constexpr uint8_t first = pairedOpcodes[0x##code][0];                                     \
        core.calledOut = false;                                                                   \
        executeOpcode<first>(core);                                                               \
        if (core.calledOut) [[unlikely]] goto look;                                               \
        records[core.slot] = core.cpu.pc.address();                                               \
        ++core.slot;                                                                              \
        core.cpu.pc.advance();                                                                    \
        TARNO_BODY(fast, pairedOpcodes[0x##code][1])                                              \
    }

#define TARNO_ROW(HANDLER, set, high)                                                             \
    HANDLER(set, high##0) HANDLER(set, high##1) HANDLER(set, high##2) HANDLER(set, high##3)       \
    HANDLER(set, high##4) HANDLER(set, high##5) HANDLER(set, high##6) HANDLER(set, high##7)       \
    HANDLER(set, high##8) HANDLER(set, high##9) HANDLER(set, high##A) HANDLER(set, high##B)       \
    HANDLER(set, high##C) HANDLER(set, high##D) HANDLER(set, high##E) HANDLER(set, high##F)

#define TARNO_HANDLER_SET(HANDLER, set)                                                           \
    TARNO_ROW(HANDLER, set, 0) TARNO_ROW(HANDLER, set, 1) TARNO_ROW(HANDLER, set, 2)              \
    TARNO_ROW(HANDLER, set, 3) TARNO_ROW(HANDLER, set, 4) TARNO_ROW(HANDLER, set, 5)              \
    TARNO_ROW(HANDLER, set, 6) TARNO_ROW(HANDLER, set, 7) TARNO_ROW(HANDLER, set, 8)              \
    TARNO_ROW(HANDLER, set, 9) TARNO_ROW(HANDLER, set, A) TARNO_ROW(HANDLER, set, B)              \
    TARNO_ROW(HANDLER, set, C) TARNO_ROW(HANDLER, set, D) TARNO_ROW(HANDLER, set, E)              \
    TARNO_ROW(HANDLER, set, F)

#define TARNO_PAIR_SET                                                                            \
    TARNO_ROW(TARNO_PAIR, pair, 0) TARNO_ROW(TARNO_PAIR, pair, 1) TARNO_ROW(TARNO_PAIR, pair, 2)  \
    TARNO_ROW(TARNO_PAIR, pair, 3)

#define TARNO_LABEL_ROW(set, high)                                                                \
    &&set##_##high##0, &&set##_##high##1, &&set##_##high##2, &&set##_##high##3,                   \
    &&set##_##high##4, &&set##_##high##5, &&set##_##high##6, &&set##_##high##7,                   \
    &&set##_##high##8, &&set##_##high##9, &&set##_##high##A, &&set##_##high##B,                   \
    &&set##_##high##C, &&set##_##high##D, &&set##_##high##E, &&set##_##high##F

#define TARNO_LABEL_TABLE(set)                                                                    \
    {                                                                                             \
        TARNO_LABEL_ROW(set, 0), TARNO_LABEL_ROW(set, 1), TARNO_LABEL_ROW(set, 2),                \
        TARNO_LABEL_ROW(set, 3), TARNO_LABEL_ROW(set, 4), TARNO_LABEL_ROW(set, 5),                \
        TARNO_LABEL_ROW(set, 6), TARNO_LABEL_ROW(set, 7), TARNO_LABEL_ROW(set, 8),                \
        TARNO_LABEL_ROW(set, 9), TARNO_LABEL_ROW(set, A), TARNO_LABEL_ROW(set, B),                \
        TARNO_LABEL_ROW(set, C), TARNO_LABEL_ROW(set, D), TARNO_LABEL_ROW(set, E),                \
        TARNO_LABEL_ROW(set, F)                                                                   \
    }

enum class Set { careful, fast };
template <Set S>
constexpr bool Careful = S == Set::careful;

}  // namespace

RunResult runLoop(Machine& m, const RunLimits& limits) {
    static constexpr const void* carefulHandlers[256] = TARNO_LABEL_TABLE(careful);
    static constexpr const void* fastHandlers[256] = TARNO_LABEL_TABLE(fast);
    static constexpr const void* pairHandlers[64] = {TARNO_LABEL_ROW(pair, 0), TARNO_LABEL_ROW(pair, 1),
                                                     TARNO_LABEL_ROW(pair, 2), TARNO_LABEL_ROW(pair, 3)};

    // A local copy whose address never escapes, so its registers stay in host registers.
    RunningCore core(m);
    const BreakpointMarks breakpoints(limits.breakpoints);
    const bool anyBreakpoint = !limits.breakpoints.empty();
    const uint64_t limit =
        limits.maxInstructions != 0 ? limits.maxInstructions : std::numeric_limits<uint64_t>::max();
    const bool mayRunFast = !anyBreakpoint && limit > longestStraightRun;
    // Addressed from the machine, so that the fetch needs no host register of its own.
    const auto opcodes = [&m](CodeIndex at) {
        return reinterpret_cast<const uint8_t*>(&m.programStore)[at.value()];
    };
    // On the loop's own stack with the trace records: addressed from the stack pointer.
    DispatchTable fastAt;
    const auto decode = [&](CodeIndex at) {
        const uint8_t opcode = opcodes(at);
        const uint32_t next = at.value() + opcodeFacts(opcode).length;
        // No pair runs on past FFFF, where the wrap is looked at.
        const uint8_t pair =
            next < addressSpace ? pairIndex[opcode * 256 + opcodes(static_cast<uint16_t>(next))] : noPair;
        fastAt[at] = pair != noPair ? pairHandlers[pair] : fastHandlers[opcode];
    };
    if (mayRunFast) {
        for (uint32_t at = 0; at < addressSpace; ++at) decode(static_cast<uint16_t>(at));
        for (uint32_t k = 0; k < CodeIndex::count - addressSpace; ++k) decode(CodeIndex::pastTheEnd(k));
    }
    // A pair's entry depends on the byte after its first instruction, up to three bytes on.
    const auto codeWritten = [&](uint16_t address) {
        if (!mayRunFast) return;
        for (uint32_t back = 0; back <= 3; ++back) decode(static_cast<uint16_t>(address - back));
    };
    RunTrace records;
    RunStop stop;

    // Before the first instruction only the key request is looked at.
    goto keyService;

    TARNO_HANDLER_SET(TARNO_HANDLER, careful)
    TARNO_HANDLER_SET(TARNO_HANDLER, fast)
    TARNO_PAIR_SET

wrapped:
    // The fetch ran into the sentinel: the instruction at the bottom of
    // memory is recorded and fetched again after the look.
    --core.slot;
    core.cpu.pc.wrapAfterFetch();
look:
    if (core.slot >= foldAt) {
        foldTrace(m.trace, records, core.slot);
        core.lapBase += core.slot;
        core.slot = 0;
    }
    // The count at or past its limit: were it ever passed, the run would still end.
    if (stopAfterInstruction({core.lapBase + core.slot >= limit, breakpoints.has(core.cpu.pc.address()),
                              false},
                             stop)) {
        goto stopped;
    }
keyService:
    if (!keyServiceGoesOn(core)) {
        stop = RunStop::UserStop;
        goto stopped;
    }
    {
        // A request armed again during the poll is served after the next instruction.
        const uint64_t remaining = limit - (core.lapBase + core.slot);
        const bool rearmed = core.machine.keyRequest.load(std::memory_order_relaxed);
        const bool fast = mayRunFast && !rearmed && remaining > longestStraightRun;
        const uint64_t toLimit = fast ? remaining - longestStraightRun : remaining;
        core.checkpoint =
            core.slot + (rearmed ? 1 : std::min(std::min(foldAt - core.slot, keyPollInterval), toLimit));
        if (fast) TARNO_BEGIN_NEXT(fast);
    }
    TARNO_BEGIN_NEXT(careful);

selfLoop:
    // The count and a breakpoint come first, as after any other instruction.
    stopAfterInstruction(
        {core.lapBase + core.slot >= limit, breakpoints.has(core.cpu.pc.address()), true}, stop);
    goto stopped;

breakpointStop:
    // The count was not reached (slot is short of checkpoint): a breakpoint
    // comes next in stopAfterInstruction's order.
    stop = RunStop::Breakpoint;
    goto stopped;

undefinedOpcode:
    // Its trace record stays, but it is not counted as executed.
    core.store();
    foldTrace(m.trace, records, core.slot);
    return {RunStop::UndefinedOpcode, core.lapBase + core.slot - 1};

stopped:
    core.store();
    foldTrace(m.trace, records, core.slot);
    return {stop, core.lapBase + core.slot};
}

#undef TARNO_LABEL_TABLE
#undef TARNO_HANDLER_SET
#undef TARNO_BEGIN_NEXT
#undef TARNO_LABEL_ROW
#undef TARNO_ROW
#undef TARNO_BODY
#undef TARNO_PAIR
#undef TARNO_PAIR_SET
#undef TARNO_HANDLER

}  // namespace tarno

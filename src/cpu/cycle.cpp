#include "cpu/cycle.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <limits>

#include "cpu/instructions.h"
#include "cpu/own_stack.h"
#include "cpu/paired_opcodes.h"
#include "cpu/running_core.h"

namespace tarno {

namespace {

static_assert((TraceBuffer::size & (TraceBuffer::size - 1)) == 0, "the trace index wraps by masking");
static_assert(offsetof(ProgramStore, pastTheEnd) == 0x10000, "the bytes past FFFF follow program memory");

// Kept out of the loop body: it runs only after a key notice.
[[gnu::noinline, gnu::cold]] bool serveKeyRequest(Machine& m) {
    m.keyRequest.store(false, std::memory_order_relaxed);
    if (m.endRunRequest) {
        m.endRunRequest = false;
        return false;
    }
    return !m.hooks.keyboardPoll || m.hooks.keyboardPoll();
}

// The key request, served before an instruction begins. The poll may look at
// the machine, so it sees the registers handed back; false answers stop.
[[gnu::always_inline]] inline bool keyServiceGoesOn(RunningCore& core) {
    if (!core.machine.keyRequest.load(std::memory_order_relaxed)) [[likely]] {
        return true;
    }
    core.store();
    const bool goOn = serveKeyRequest(core.machine);
    core.reload();
    return goOn;
}

// The single step: the plain switch of executeInstruction, apart from the
// threaded run loop below, so that the two can be checked against each other.
StepOutcome step(RunningCore& core) {
    if (!keyServiceGoesOn(core)) {
        return StepOutcome::UserStop;
    }
    TraceBuffer& trace = core.machine.trace;
    trace.entries[trace.next] = core.cpu.pc.address();
    trace.next = static_cast<uint16_t>((trace.next + 1) & (TraceBuffer::size - 1));
    const uint8_t opcode = fetchByte(core);
    return op::executeInstruction(core, opcode) ? StepOutcome::Executed : StepOutcome::UndefinedOpcode;
}

// One bit per code address: a breakpoint test costs the same for one
// breakpoint as for ten.
class BreakpointMarks {
public:
    explicit BreakpointMarks(std::span<const uint16_t> addresses) {
        for (uint16_t address : addresses) bits_[address >> 6] |= uint64_t{1} << (address & 63);
    }
    bool has(uint16_t address) const { return ((bits_[address >> 6] >> (address & 63)) & 1) != 0; }

private:
    std::array<uint64_t, 0x10000 / 64> bits_{};
};

// The threaded loop is built only by optimised builds (see runInstructions).
#ifdef __OPTIMIZE__

constexpr uint32_t addressSpace = 0x10000;

constexpr bool transfersControl(uint8_t opcode) { return opcodeFacts(opcode).transfersControl; }
constexpr bool writesCode(uint8_t opcode) { return opcodeFacts(opcode).writesCodeWhenOverlapped; }

// The fast handlers look at the stops only after a control transfer, after a
// call out of the core, and when a straight run passes FFFF. Between two
// looks a straight run advances the pc by at least one a time from below
// 10000, so no more than this many instructions are carried out.
constexpr uint64_t longestStraightRun = addressSpace;

// The key request is looked at every keyPollInterval instructions or so (at
// the next look of the fast handlers after that) and after every call out of
// the core, which is where a request armed by the program's own serial traffic
// or a hook comes from.
constexpr uint64_t keyPollInterval = 1024;

// The trace of a run is written in order into a buffer of the loop's own and
// folded into the ring when a look finds foldAt records or more: only the
// last 4096 of them are copied, so a fold costs little once every foldAt.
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

// The fast handlers' entry points by code address, past FFFF included.
// Indexed by CodeIndex alone, so that no address out of its range can be read.
class DispatchTable {
public:
    [[gnu::always_inline]] const void*& operator[](CodeIndex at) { return entries_[at.value()]; }

private:
    std::array<const void*, CodeIndex::count> entries_;
};
static_assert(sizeof(ProgramStore) == CodeIndex::count, "the table has an entry for every byte of the store");

// The pair handlers are written out in rows of 16 (see TARNO_PAIR_SET).
static_assert(pairedOpcodes.size() == 64, "the pair handlers come in four rows");
constexpr uint8_t noPair = 0xFF;

// The number of the pair by first opcode * 256 + second, or noPair. A pair
// that breaks the rules above does not compile.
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

// Labels can only be written out by the preprocessor, so the two sets of 256
// entry points of the threaded loop and its 64 pairs are made by these macros
// and nothing else.
//
// The careful handlers look after every instruction, in the order run
// control has always seen them: the count (at a checkpoint), a breakpoint at
// the new pc, a jump to itself (in the three jump handlers only), then before
// the next instruction the key request (at a checkpoint). The fast handlers
// serve runs without breakpoints while the count limit is far: they look only
// after control transfers (at a checkpoint), after call-outs and at the wrap
// past FFFF. `look` sorts out what a checkpoint meant and picks the set for
// the next instruction. The pairs belong to the fast set: only its dispatch
// table leads to them.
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
            if (core.cpu.pc.address() == start && limits.stopOnSelfLoop) [[unlikely]]             \
                goto selfLoop;                                                                    \
        }                                                                                         \
        if constexpr (Careful<Set::set>) {                                                        \
            if (core.slot >= core.checkpoint) [[unlikely]] goto look;                             \
            if (breakpoints.has(core.cpu.pc.address())) [[unlikely]] goto look;                   \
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

// The full-speed loop, threaded: every handler ends in a dispatch of its own,
// so the host predicts each opcode's successor from that opcode. This file is
// built without the basic-block vectorizer (see CMakeLists.txt): it would pack
// the RunningCore's registers into vector registers and unpack them at every
// instruction.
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
    // With a breakpoint, or a count within the longest straight run, the
    // careful handlers serve the whole run.
    const bool mayRunFast = !anyBreakpoint && limit > longestStraightRun;
    // The opcode fetch reads past FFFF into the A5s kept there: program memory
    // is always the first member of the machine's ProgramStore. Addressed
    // from the machine, so that the fetch needs no host register of its own.
    const auto opcodes = [&m](CodeIndex at) {
        return reinterpret_cast<const uint8_t*>(&m.programStore)[at.value()];
    };
    // The fast handlers dispatch through a table of entry points by code
    // address, made at the start of the run: one load from the pc instead of
    // two in a chain, and the place where a pair is found. During a run,
    // program memory changes only through the program's own MOVX into
    // overlapped memory, which brings the table up to date. On the stack with
    // the trace records, it is addressed from the stack pointer (the stack is
    // the loop's own: see runInstructions). Made only for a run that may use it.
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
    // A pair's handler depends on its first opcode and on the byte that
    // follows that instruction, up to three bytes on.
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
    // The fetch ran into the bytes past FFFF. The instruction there is the one
    // at the bottom of memory, recorded again once the stops are looked at.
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
        // A request armed again during the poll is served after the next
        // instruction; the fast handlers serve runs with no breakpoint while
        // the count limit lies beyond the longest straight run.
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

#endif  // __OPTIMIZE__

#undef TARNO_LABEL_TABLE
#undef TARNO_HANDLER_SET
#undef TARNO_BEGIN_NEXT
#undef TARNO_LABEL_ROW
#undef TARNO_ROW
#undef TARNO_BODY
#undef TARNO_PAIR
#undef TARNO_PAIR_SET
#undef TARNO_HANDLER

}  // namespace

StepOutcome stepInstruction(Machine& m) {
    RunningCore core(m);
    const StepOutcome outcome = step(core);
    core.store();
    return outcome;
}

RunResult runStepped(Machine& m, const RunLimits& limits, const StepObserver& afterStep) {
    const BreakpointMarks breakpoints(limits.breakpoints);
    const MemoryBlock& program = *m.program;
    uint64_t executed = 0;
    for (;;) {
        const uint16_t start = m.cpu.pc;
        const std::array<uint8_t, 3> bytes{program[start], program[static_cast<uint16_t>(start + 1)],
                                           program[static_cast<uint16_t>(start + 2)]};
        const StepOutcome outcome = stepInstruction(m);
        if (outcome == StepOutcome::UserStop) return {RunStop::UserStop, executed};
        if (outcome == StepOutcome::UndefinedOpcode) return {RunStop::UndefinedOpcode, executed};
        ++executed;
        if (afterStep) afterStep(start, bytes);
        RunStop stop;
        if (stopAfterInstruction({executed == limits.maxInstructions, breakpoints.has(m.cpu.pc),
                                  limits.stopOnSelfLoop && m.cpu.pc == start && isJumpToSelf(bytes[0])},
                                 stop)) {
            return {stop, executed};
        }
    }
}

// The loop keeps its tables on its stack, where they are addressed from the
// stack pointer and cost no host register: more than a small stack limit
// (ulimit -s) leaves room for, so the loop runs on a stack of its own.
RunResult runInstructions(Machine& m, const RunLimits& limits) {
    RunResult result{RunStop::UserStop, 0};
    callOnOwnStack(runStackBytes, [&] {
#ifdef __OPTIMIZE__
        result = runLoop(m, limits);
#else
        // Unoptimised (the sanitizer build), the threaded loop takes the
        // compiler a quarter of an hour and more: such builds run the single
        // steps with the same stop tests, which is what the lockstep test
        // holds the threaded loop to.
        result = runStepped(m, limits, {});
#endif
    });
    return result;
}

}  // namespace tarno

#pragma once
// The threaded loop, one template for every full-speed run: untimed and
// timed (timing.h), plain and watched (instruction_frame.h). Its page is
// run_loop.cpp's; each of the four is instantiated in a file of its own
// (run_loop.cpp, run_loop_timed.cpp, run_loop_watched.cpp,
// run_loop_timed_watched.cpp), so that they are compiled side by side.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <limits>

#include "cpu/instruction_frame.h"
#include "cpu/paired_opcodes.h"
#include "cpu/run_loop.h"

// Every build compiles the loop with optimisation (CMakeLists.txt gives a
// Debug build -O1): unoptimised, the threaded loop takes the compiler a
// quarter of an hour and more.
#ifndef __OPTIMIZE__
#error "the threaded run loop is built with optimisation on (-O1 or more)"
#endif

namespace tarno {

namespace threaded {

static_assert(offsetof(ProgramStore, pastTheEnd) == 0x10000, "the bytes past FFFF follow program memory");

inline constexpr uint32_t addressSpace = 0x10000;

constexpr bool transfersControl(uint8_t opcode) { return opcodeFacts(opcode).transfersControl; }
constexpr bool writesCode(uint8_t opcode) { return opcodeFacts(opcode).writesCodeWhenOverlapped; }

// Between two looks of the fast set a straight run advances the pc one byte
// at least at a time from below 10000: no more instructions than this.
inline constexpr uint64_t longestStraightRun = addressSpace;
inline constexpr uint64_t keyPollInterval = 1024;
inline constexpr uint64_t foldAt = 0x10000;
using RunTrace = std::array<uint16_t, foldAt + longestStraightRun + 2>;
// Most jumps to itself skipped at once while timed mode waits for an event,
// so that the key request is still served now and then.
inline constexpr uint64_t longestIdleSkip = 1u << 20;

// The last records of the run's trace into the ring, where single steps
// would have put them.
[[gnu::noinline]] inline void foldTrace(TraceBuffer& trace, const RunTrace& records, uint64_t count) {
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

// The address a MOVX write has written, found again without an access told.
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
inline constexpr uint8_t noPair = 0xFF;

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
template <class Access, uint8_t Opcode>
[[gnu::always_inline]] inline bool executeOpcode(typename Access::Core& core) {
    return Access::execute(core, Opcode);
}

// The core of a run: plain, or observed with the run's marks.
template <class Access>
struct CoreOf;
template <>
struct CoreOf<PlainAccess> {
    [[gnu::always_inline]] static RunningCore make(Machine& m, const RunWatch&) { return RunningCore(m); }
};
template <>
struct CoreOf<WriteObservedAccess> {
    [[gnu::always_inline]] static WriteObservedCore make(Machine& m, const RunWatch& watch) {
        return WriteObservedCore(m, *watch.observer, *watch.marks);
    }
};

enum class Set { careful, fast };
template <Set S>
constexpr bool Careful = S == Set::careful;

}  // namespace threaded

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
// the pc stands past the opcode byte. What is done around the instruction
// is the frame's (instruction_frame.h); here only where each handler goes.
#define TARNO_BODY(set, OPCODE)                                                                   \
    {                                                                                             \
        constexpr uint8_t opcode = OPCODE;                                                        \
        [[maybe_unused]] const auto start = static_cast<uint16_t>(core.cpu.pc.address() - 1);     \
        if constexpr (opcode == 0xA5) {                                                           \
            if (core.cpu.pc.fetchedPastTheEnd()) goto wrapped;                                    \
        }                                                                                         \
        if constexpr (Access::observed) core.instructionStart = start;                            \
        core.calledOut = false;                                                                   \
        Timing::before(core, counters, touch, opcode);                                            \
        if (!executeOpcode<Access, opcode>(core)) goto undefinedOpcode;                           \
        if constexpr (writesCode(opcode)) {                                                       \
            if (core.external == core.program) codeWritten(externalWritten<opcode>(core));        \
        }                                                                                         \
        if constexpr (Timing::timed) {                                                            \
            if (Timing::after(counters, opcode)) [[unlikely]] {                                   \
                current = opcode;                                                                 \
                currentStart = start;                                                             \
                goto timedWork;                                                                   \
            }                                                                                     \
        }                                                                                         \
        if constexpr (isJumpToSelf(opcode)) {                                                     \
            if (jumpedToItself(opcode, start, core.cpu.pc.address()) &&                           \
                (Timing::timed || limits.stopOnSelfLoop)) [[unlikely]] {                          \
                current = opcode;                                                                 \
                goto selfLoop;                                                                    \
            }                                                                                     \
        }                                                                                         \
        if constexpr (Careful<Set::set>) {                                                        \
            if (core.slot >= core.checkpoint) [[unlikely]] goto look;                             \
            if (tests.breakpointAt(core.cpu.pc.address())) [[unlikely]] goto look;                \
        } else if constexpr (transfersControl(opcode)) {                                          \
            if (core.slot >= core.checkpoint) [[unlikely]] goto look;                             \
        } else {                                                                                  \
            if (core.calledOut) [[unlikely]] goto look;                                           \
        }                                                                                         \
        TARNO_BEGIN_NEXT(set);                                                                    \
    }

#define TARNO_HANDLER(set, code) set##_##code : TARNO_BODY(set, 0x##code)

// A pair: the first opcode runs straight on, without a dispatch of its own,
// into the second, which is handled as by the fast set. The first's timed
// work, when due, is done before the second begins.
#define TARNO_PAIR(set, code)                                                                     \
    set##_##code : {                                                                              \
        constexpr uint8_t first = pairedOpcodes[0x##code][0];                                     \
        if constexpr (Access::observed)                                                           \
            core.instructionStart = static_cast<uint16_t>(core.cpu.pc.address() - 1);             \
        core.calledOut = false;                                                                   \
        Timing::before(core, counters, touch, first);                                             \
        executeOpcode<Access, first>(core);                                                       \
        if constexpr (Timing::timed) {                                                            \
            if (Timing::after(counters, first)) [[unlikely]] {                                    \
                current = first;                                                                  \
                currentStart = static_cast<uint16_t>(core.cpu.pc.address() - opcodeFacts(first).length); \
                goto timedWork;                                                                   \
            }                                                                                     \
        }                                                                                         \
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

template <class Timing, class Access>
RunResult runLoop(Machine& m, const RunLimits& limits, const RunWatch& watch) {
    using namespace threaded;
    static constexpr const void* carefulHandlers[256] = TARNO_LABEL_TABLE(careful);
    static constexpr const void* fastHandlers[256] = TARNO_LABEL_TABLE(fast);
    static constexpr const void* pairHandlers[64] = {TARNO_LABEL_ROW(pair, 0), TARNO_LABEL_ROW(pair, 1),
                                                     TARNO_LABEL_ROW(pair, 2), TARNO_LABEL_ROW(pair, 3)};

    // A local copy whose address never escapes, so its registers stay in host registers.
    typename Access::Core core = CoreOf<Access>::make(m, watch);
    typename Timing::Counters counters;
    counters.load(m);
    Touch touch;
    const StopTests tests(limits, watch.conditions, limits.count);
    const uint64_t limit = tests.limit();
    const bool mayRunFast = !tests.anyBreakpoint() && limit > longestStraightRun;
    // Addressed from the machine, so that the fetch needs no host register of its own.
    const auto opcodes = [&m](CodeIndex at) {
        return reinterpret_cast<const uint8_t*>(&m.programStore)[at.value()];
    };
    // On the loop's own stack with the trace records: addressed from the stack pointer.
    DispatchTable fastAt;
    const auto decode = [&](CodeIndex at) {
        const uint8_t opcode = opcodes(at);
        const std::size_t next = at.value() + opcodeFacts(opcode).length;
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
    // The stop tests read the machine: its registers are handed to it first
    // (field by field, so that the core's address never escapes; a look is rare).
    const auto handedBack = [] {};
    const auto watchMet = [&] { return watch.met != nullptr && *watch.met; };
    RunTrace records;
    RunStop stop;
    // The instruction that went to timedWork: or selfLoop:.
    [[maybe_unused]] uint8_t current = 0;
    [[maybe_unused]] uint16_t currentStart = 0;
    bool jumped = false;

    // Before the first instruction only the key request is looked at.
    goto keyService;

    TARNO_HANDLER_SET(TARNO_HANDLER, careful)
    TARNO_HANDLER_SET(TARNO_HANDLER, fast)
    TARNO_PAIR_SET

    // Reached from the handlers in timed mode only.
timedWork:
    __attribute__((unused));
    if constexpr (Timing::timed) {
        jumped = jumpedToItself(current, currentStart, core.cpu.pc.address());
        Timing::work(core, counters, touch, current);
        if (jumped && core.cpu.pc.address() == currentStart) goto selfLoop;
    }
    goto look;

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
    core.store();
    counters.save(m);
    if (tests.after(m, core.lapBase + core.slot, core.cpu.pc.address(), false, watchMet(), handedBack, stop)) {
        goto stopped;
    }
keyService:
    if (!Timing::serve(core, counters)) {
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
    if (core.slot >= foldAt) {
        foldTrace(m.trace, records, core.slot);
        core.lapBase += core.slot;
        core.slot = 0;
    }
    // The count and a breakpoint come first, as after any other instruction.
    core.store();
    counters.save(m);
    if (tests.after(m, core.lapBase + core.slot, core.cpu.pc.address(), true, watchMet(), handedBack, stop)) {
        goto stopped;
    }
    if constexpr (Timing::timed) {
        // Waiting for an event: the rounds of the loop until the instruction
        // at whose end it is due are skipped. A key request the timed work
        // raised (a frame starting, a byte taken) is served before the next
        // round, as after any call-out: the rounds are skipped only once it has been.
        const uint64_t executed = core.lapBase + core.slot;
        const uint16_t at = core.cpu.pc.address();
        if (counters.nextEvent > counters.cycles && !tests.breakpointAt(at) &&
            !m.keyRequest.load(std::memory_order_relaxed) && limit - executed > 1) {
            const uint64_t each = opcodeFacts(current).cycles;
            const uint64_t rounds = counters.nextEvent == never
                                        ? longestIdleSkip
                                        : (counters.nextEvent - counters.cycles + each - 1) / each;
            const uint64_t skipped = std::min({rounds - 1, longestIdleSkip, limit - executed - 1});
            counters.cycles += skipped * each;
            // The ring ends as if every round were recorded: past a whole ring
            // of them each entry is this jump.
            foldTrace(m.trace, records, core.slot);
            core.lapBase += core.slot;
            core.slot = 0;
            const uint64_t kept = std::min<uint64_t>(skipped, TraceBuffer::size);
            m.trace.next = static_cast<uint16_t>((m.trace.next + (skipped - kept)) & (TraceBuffer::size - 1));
            std::fill_n(records.begin(), kept, at);
            core.slot = kept;
            core.lapBase += skipped - kept;
        }
    }
    goto keyService;

undefinedOpcode:
    // Its trace record stays, but it is not counted as executed.
    core.store();
    counters.save(m);
    foldTrace(m.trace, records, core.slot);
    return {RunStop::UndefinedOpcode, core.lapBase + core.slot - 1};

stopped:
    core.store();
    counters.save(m);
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

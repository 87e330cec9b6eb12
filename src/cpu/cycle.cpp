#include "cpu/cycle.h"

#include <algorithm>
#include <array>
#include <limits>
#include <type_traits>

#include "cpu/instructions.h"
#include "cpu/running_core.h"

namespace tarno {

namespace {

static_assert((TraceBuffer::size & (TraceBuffer::size - 1)) == 0, "the trace index wraps by masking");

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
    core.recordTrace();
    core.wrapTrace();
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

struct NoBreakpoints {
    explicit NoBreakpoints(std::span<const uint16_t>) {}
    static constexpr bool has(uint16_t) { return false; }
};

// The key request is looked at every keyPollInterval instructions and after
// every call out of the core, which is where a request armed by the program's
// own serial traffic or a hook comes from.
constexpr uint64_t keyPollInterval = 1024;

// One opcode's operation as a function of its own, so that the compiler folds
// the switch down to that opcode's case before the operation is inlined into
// the run loop; inlined whole 512 times there, it costs minutes of compile time.
template <uint8_t Opcode>
[[gnu::always_inline]] inline bool executeOpcode(RunningCore& core) {
    return op::executeInstruction(core, Opcode);
}

// Labels can only be written out by the preprocessor, so the 256 entry points
// of the threaded loop are made by these macros and nothing else.
//
// After every instruction, in the order run control has always seen them:
// the count, a breakpoint at the new pc, a jump to itself (in the three jump
// handlers only), then before the next instruction the key request (at a
// checkpoint). The count and the key poll share one compare against
// core.checkpoint; what it meant is sorted out at `boundary`.
#define TARNO_NEXT_INSTRUCTION()                                                 \
    do {                                                                         \
        if (core.slot == core.checkpoint) [[unlikely]] goto boundary;            \
        if constexpr (TestBreakpoints) {                                         \
            if (breakpoints.has(core.cpu.pc)) [[unlikely]] goto breakpointStop;  \
        }                                                                        \
        core.recordTrace();                                                      \
        goto* handlers[fetchByte(core)];                                         \
    } while (false)

#define TARNO_HANDLER(code)                                                                   \
    opcode_##code : {                                                                         \
        [[maybe_unused]] const auto start = static_cast<uint16_t>(core.cpu.pc - 1);           \
        if (!executeOpcode<0x##code>(core)) goto undefinedOpcode;                         \
        if constexpr (isJumpToSelf(0x##code)) {                                               \
            if (core.cpu.pc == start && limits.stopOnSelfLoop) [[unlikely]] goto selfLoop;    \
        }                                                                                     \
        TARNO_NEXT_INSTRUCTION();                                                             \
    }

#define TARNO_HANDLER_ROW(high)                                                               \
    TARNO_HANDLER(high##0) TARNO_HANDLER(high##1) TARNO_HANDLER(high##2) TARNO_HANDLER(high##3) \
    TARNO_HANDLER(high##4) TARNO_HANDLER(high##5) TARNO_HANDLER(high##6) TARNO_HANDLER(high##7) \
    TARNO_HANDLER(high##8) TARNO_HANDLER(high##9) TARNO_HANDLER(high##A) TARNO_HANDLER(high##B) \
    TARNO_HANDLER(high##C) TARNO_HANDLER(high##D) TARNO_HANDLER(high##E) TARNO_HANDLER(high##F)

#define TARNO_LABEL_ROW(high)                                                                 \
    &&opcode_##high##0, &&opcode_##high##1, &&opcode_##high##2, &&opcode_##high##3,           \
    &&opcode_##high##4, &&opcode_##high##5, &&opcode_##high##6, &&opcode_##high##7,           \
    &&opcode_##high##8, &&opcode_##high##9, &&opcode_##high##A, &&opcode_##high##B,           \
    &&opcode_##high##C, &&opcode_##high##D, &&opcode_##high##E, &&opcode_##high##F

// The full-speed loop, threaded: every handler ends in a dispatch of its own,
// so the host predicts each opcode's successor from that opcode. Two copies
// only, with and without the breakpoint test. This file is built without the
// basic-block vectorizer (see CMakeLists.txt): it would pack the RunningCore's
// registers into vector registers and unpack them at every instruction.
template <bool TestBreakpoints>
RunResult runLoop(Machine& m, const RunLimits& limits) {
    static constexpr const void* handlers[256] = {
        TARNO_LABEL_ROW(0), TARNO_LABEL_ROW(1), TARNO_LABEL_ROW(2), TARNO_LABEL_ROW(3),
        TARNO_LABEL_ROW(4), TARNO_LABEL_ROW(5), TARNO_LABEL_ROW(6), TARNO_LABEL_ROW(7),
        TARNO_LABEL_ROW(8), TARNO_LABEL_ROW(9), TARNO_LABEL_ROW(A), TARNO_LABEL_ROW(B),
        TARNO_LABEL_ROW(C), TARNO_LABEL_ROW(D), TARNO_LABEL_ROW(E), TARNO_LABEL_ROW(F),
    };

    // A local copy whose address never escapes, so its registers stay in host registers.
    RunningCore core(m);
    [[maybe_unused]] const std::conditional_t<TestBreakpoints, BreakpointMarks, NoBreakpoints> breakpoints(
        limits.breakpoints);
    const uint64_t limit =
        limits.maxInstructions != 0 ? limits.maxInstructions : std::numeric_limits<uint64_t>::max();
    RunStop stop;

    // Before the first instruction only the key request is looked at.
    goto keyService;

    TARNO_HANDLER_ROW(0) TARNO_HANDLER_ROW(1) TARNO_HANDLER_ROW(2) TARNO_HANDLER_ROW(3)
    TARNO_HANDLER_ROW(4) TARNO_HANDLER_ROW(5) TARNO_HANDLER_ROW(6) TARNO_HANDLER_ROW(7)
    TARNO_HANDLER_ROW(8) TARNO_HANDLER_ROW(9) TARNO_HANDLER_ROW(A) TARNO_HANDLER_ROW(B)
    TARNO_HANDLER_ROW(C) TARNO_HANDLER_ROW(D) TARNO_HANDLER_ROW(E) TARNO_HANDLER_ROW(F)

boundary:
    core.wrapTrace();
    if (core.executedSince() == limit) {
        stop = RunStop::Count;
        goto stopped;
    }
    if (breakpoints.has(core.cpu.pc)) goto breakpointStop;
keyService:
    if (!keyServiceGoesOn(core)) {
        stop = RunStop::UserStop;
        goto stopped;
    }
    {
        // A request armed again during the poll is served before the next
        // instruction; the ring's end is a checkpoint too, where it wraps.
        const uint64_t executed = core.executedSince();
        const uint64_t next = core.machine.keyRequest.load(std::memory_order_relaxed)
                                  ? executed + 1
                                  : std::min(std::min(limit, executed + keyPollInterval),
                                             core.lapBase + TraceBuffer::size);
        core.checkpoint = next - core.lapBase;
    }
    core.recordTrace();
    goto* handlers[fetchByte(core)];

selfLoop:
    // The count and a breakpoint come first, as after any other instruction.
    if (core.executedSince() == limit) {
        stop = RunStop::Count;
    } else if (breakpoints.has(core.cpu.pc)) {
        stop = RunStop::Breakpoint;
    } else {
        stop = RunStop::SelfLoop;
    }
    goto stopped;

breakpointStop:
    stop = RunStop::Breakpoint;
    goto stopped;

undefinedOpcode:
    // Its trace record stays, but it is not counted as executed.
    core.store();
    return {RunStop::UndefinedOpcode, core.executedSince() - 1};

stopped:
    core.store();
    return {stop, core.executedSince()};
}

#undef TARNO_LABEL_ROW
#undef TARNO_HANDLER_ROW
#undef TARNO_HANDLER
#undef TARNO_NEXT_INSTRUCTION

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
        if (executed == limits.maxInstructions) return {RunStop::Count, executed};
        if (breakpoints.has(m.cpu.pc)) return {RunStop::Breakpoint, executed};
        if (limits.stopOnSelfLoop && m.cpu.pc == start && isJumpToSelf(bytes[0])) return {RunStop::SelfLoop, executed};
    }
}

#ifdef __OPTIMIZE__
RunResult runInstructions(Machine& m, const RunLimits& limits) {
    return limits.breakpoints.empty() ? runLoop<false>(m, limits) : runLoop<true>(m, limits);
}
#else
// Unoptimised (the sanitizer build), the threaded loop takes the compiler a
// quarter of an hour and more: such builds run the single steps with the same
// stop tests, which is what the lockstep test holds the threaded loop to.
RunResult runInstructions(Machine& m, const RunLimits& limits) { return runStepped(m, limits, {}); }
#endif

}  // namespace tarno

#include "cpu/cycle.h"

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

[[gnu::always_inline]] inline StepOutcome step(RunningCore& core) {
    if (core.machine.keyRequest.load(std::memory_order_relaxed)) [[unlikely]] {
        // The poll may look at the machine, so it sees the registers handed back.
        core.store();
        const bool goOn = serveKeyRequest(core.machine);
        core.reload();
        if (!goOn) {
            return StepOutcome::UserStop;
        }
    }
    core.machine.trace.entries[core.traceNext] = core.cpu.pc;
    core.traceNext = static_cast<uint16_t>((core.traceNext + 1) & (TraceBuffer::size - 1));
    const uint8_t opcode = fetchByte(core);
    return op::executeInstruction(core, opcode) ? StepOutcome::Executed : StepOutcome::UndefinedOpcode;
}

// SJMP, AJMP or LJMP onto its own address: nothing but an interrupt could leave it.
inline bool isJumpToSelf(uint8_t opcode) {
    return opcode == 0x80 || opcode == 0x02 || (opcode & 0x1F) == 0x01;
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
};

// One loop per combination of stop tests, so that a run without breakpoints
// pays nothing for them. This file is built without the basic-block
// vectorizer (see CMakeLists.txt): it would pack the RunningCore's registers
// into vector registers and unpack them at every instruction.
template <bool TestBreakpoints, bool TestSelfLoop>
RunResult runLoop(Machine& m, const RunLimits& limits) {
    // A local copy whose address never escapes, so its registers stay in host registers.
    RunningCore core(m);
    const uint64_t limit = limits.maxInstructions != 0 ? limits.maxInstructions
                                                       : std::numeric_limits<uint64_t>::max();
    [[maybe_unused]] const std::conditional_t<TestBreakpoints, BreakpointMarks, NoBreakpoints> breakpoints(
        limits.breakpoints);
    uint64_t executed = 0;
    for (;;) {
        const uint16_t start = core.cpu.pc;
        const StepOutcome outcome = step(core);
        if (outcome != StepOutcome::Executed) [[unlikely]] {
            core.store();
            return {outcome == StepOutcome::UserStop ? RunStop::UserStop : RunStop::UndefinedOpcode, executed};
        }
        ++executed;
        if (executed == limit) [[unlikely]] {
            core.store();
            return {RunStop::Count, executed};
        }
        if constexpr (TestBreakpoints) {
            const uint16_t pc = core.cpu.pc;
            if (breakpoints.has(pc)) [[unlikely]] {
                core.store();
                return {RunStop::Breakpoint, executed};
            }
        }
        if constexpr (TestSelfLoop) {
            if (core.cpu.pc == start && isJumpToSelf((*core.program)[start])) [[unlikely]] {
                core.store();
                return {RunStop::SelfLoop, executed};
            }
        }
    }
}

}  // namespace

StepOutcome stepInstruction(Machine& m) {
    RunningCore core(m);
    const StepOutcome outcome = step(core);
    core.store();
    return outcome;
}

RunResult runInstructions(Machine& m, const RunLimits& limits) {
    if (!limits.breakpoints.empty()) {
        return limits.stopOnSelfLoop ? runLoop<true, true>(m, limits) : runLoop<true, false>(m, limits);
    }
    return limits.stopOnSelfLoop ? runLoop<false, true>(m, limits) : runLoop<false, false>(m, limits);
}

}  // namespace tarno

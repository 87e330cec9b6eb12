#pragma once
#include <cstdint>
#include <limits>

#include "cpu/cycle.h"
#include "cpu/memory_access.h"
#include "cpu/operations.h"
#include "cpu/run_checks.h"
#include "cpu/run_stops.h"
#include "cpu/stop_conditions.h"
#include "cpu/timed_engine.h"
#include "cpu/timing.h"

// The work around an instruction, declared once: every run is made of it,
// the threaded loops (threaded_run.h) and the steps one at a time
// (run_steps.cpp) alike, in either timing (timing.h) and with plain or
// observed accesses. A rule between two instructions is one of these:
//   - the key request and what timed mode settles after it: Timing::serve;
//   - the timed work before and after an instruction: Timing::before,
//     Timing::after, Timing::work;
//   - a jump to itself: jumpedToItself, and whether it stops: StopTests;
//   - the stop tests after an instruction, their inputs and their order:
//     StopTests::after (the order itself: stopAfterInstruction).

namespace tarno {

// A jump to its own address: an SJMP, AJMP or LJMP that left the pc where it
// began. Decided before timed mode's events, which may vector onto the very
// address (an LJMP at a vector is no jump to itself).
[[gnu::always_inline]] constexpr bool jumpedToItself(uint8_t opcode, uint16_t start, uint16_t pc) {
    return isJumpToSelf(opcode) && pc == start;
}

// The accesses a run tells: plain (none, the full-speed cores) or observed
// (the marked ones, to an observer).
struct PlainAccess {
    using Core = RunningCore;
    static constexpr bool observed = false;
    [[gnu::always_inline]] static bool execute(Core& core, uint8_t opcode) {
        return op::executeInstruction(core, opcode);
    }
};
struct ObservedAccess {
    using Core = ObservedCore;
    static constexpr bool observed = true;
    [[gnu::always_inline]] static bool execute(Core& core, uint8_t opcode) {
        return observed::executeInstruction(core, opcode);
    }
};

// The tests after an executed instruction, as every run makes them. sync
// hands the run's registers to the machine; it is called before a test that
// reads the machine (a breakpoint's condition, whether a jump to itself
// waits for an interrupt), which few instructions reach.
class StopTests {
public:
    StopTests(const RunLimits& limits, StopConditions* conditions, CountTest count)
        : breakpoints_(limits.breakpoints),
          limit_(limits.maxInstructions != 0 ? limits.maxInstructions : std::numeric_limits<uint64_t>::max()),
          conditions_(conditions != nullptr && !conditions->breakpoints.empty() ? conditions : nullptr),
          stopOnSelfLoop_(limits.stopOnSelfLoop),
          countFirst_(count == CountTest::First),
          anyBreakpoint_(!limits.breakpoints.empty()) {}

    uint64_t limit() const { return limit_; }
    bool anyBreakpoint() const { return anyBreakpoint_; }
    [[gnu::always_inline]] bool breakpointAt(uint16_t pc) const { return breakpoints_.has(pc); }

    // After the instruction that made the count `executed`; jumped: it was a
    // jump to itself; watchMet: it met a watchpoint. False: the run goes on.
    template <class Sync>
    [[gnu::always_inline]] bool after(Machine& m, uint64_t executed, uint16_t pc, bool jumped, bool watchMet,
                                      Sync&& sync, RunStop& stop) const {
        const bool countReached = executed >= limit_;
        bool atBreakpoint = breakpoints_.has(pc);
        if (atBreakpoint && conditions_ != nullptr) [[unlikely]] {
            sync();
            atBreakpoint = breakpointStops(*conditions_, m, pc);
        }
        bool selfLoop = false;
        if (jumped && stopOnSelfLoop_) [[unlikely]] {
            sync();
            selfLoop = !jumpToItselfWaits(m);
        }
        if (stopAfterInstruction({countReached && countFirst_, atBreakpoint, selfLoop, watchMet}, stop)) return true;
        if (!countReached) return false;
        stop = RunStop::Count;
        return true;
    }

private:
    BreakpointMarks breakpoints_;
    uint64_t limit_;
    StopConditions* conditions_;
    bool stopOnSelfLoop_;
    bool countFirst_;
    bool anyBreakpoint_;
};

// One instruction at a time: the key request, the trace record, the fetch,
// the instruction with its timing. jumped tells a jump to itself.
template <class Timing, class Access>
[[gnu::always_inline]] inline StepOutcome stepOne(typename Access::Core& core, typename Timing::Counters& counters,
                                                  Touch& touch, bool& jumped) {
    if (!Timing::serve(core, counters)) return StepOutcome::UserStop;
    TraceBuffer& trace = core.machine.trace;
    const uint16_t start = core.cpu.pc.address();
    trace.entries[trace.next] = start;
    trace.next = static_cast<uint16_t>((trace.next + 1) & (TraceBuffer::size - 1));
    if constexpr (Access::observed) core.instructionStart = start;
    const uint8_t opcode = fetchByte(core);
    Timing::before(core, counters, touch, opcode);
    if (!Access::execute(core, opcode)) return StepOutcome::UndefinedOpcode;
    jumped = jumpedToItself(opcode, start, core.cpu.pc.address());
    if (Timing::after(counters, opcode)) Timing::work(core, counters, touch, opcode);
    jumped = jumped && core.cpu.pc.address() == start;
    return StepOutcome::Executed;
}

}  // namespace tarno

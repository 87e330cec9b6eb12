// The steps one instruction at a time and the choice of loop for a run:
// every run and step is made of the frame of instruction_frame.h, here one
// instruction at a time, in threaded_run.h at full speed.
#include <array>

#include "cpu/instruction_frame.h"
#include "cpu/own_stack.h"
#include "cpu/run_loop.h"
#include "cpu/run_steps.h"

namespace tarno {

bool serveKeyRequest(Machine& m) {
    // Disarmed before the poll is called, so that a notice from another thread that comes in
    // during the poll arms it again and is not lost.
    m.keyRequest.store(false, std::memory_order_relaxed);
    // A requested end goes before the poll: the run is told to stop and the keyboard is not asked.
    // Taking the flag down here makes one request give one stop.
    if (m.endRunRequest) {
        m.endRunRequest = false;
        return false;
    }
    return !m.hooks.keyboardPoll || m.hooks.keyboardPoll();
}

void tellObserver(MemoryAccessObserver& observer, const MemoryAccess& access) { observer.accessed(access); }

// The marks are built at the first call and shared by every later one; being static, they outlive
// any core that is handed the reference.
const AccessMarks& everyAccess() {
    static const AccessMarks marks = [] {
        AccessMarks all;
        all.markAll();
        return all;
    }();
    return marks;
}

namespace {

// With 4096 entries the mask is 4095, and 4095 + 1 masked gives 0 again. With a size that is no
// power of two, masking would leave some entries out.
static_assert((TraceBuffer::size & (TraceBuffer::size - 1)) == 0, "the trace index wraps by masking");

// Picks the core's type at compile time, so that stepMachine is written once for both kinds of
// access. The general template has no body: any other Access fails to compile.
template <class Access>
struct StepCore;
template <>
struct StepCore<PlainAccess> {
    static RunningCore make(Machine& m, const RunWatch&) { return RunningCore(m); }
};
template <>
struct StepCore<ObservedAccess> {
    // The observer is dereferenced here, so an observed step must come with one; the marks may be
    // null, and then every access is told.
    static ObservedCore make(Machine& m, const RunWatch& watch) {
        return ObservedCore(m, *watch.observer, watch.marks != nullptr ? *watch.marks : everyAccess());
    }
};

// One instruction on the machine, its registers and timed counts handed back after.
template <class Timing, class Access>
StepOutcome stepMachine(Machine& m, const RunWatch& watch, bool& jumped) {
    auto core = StepCore<Access>::make(m, watch);
    typename Timing::Counters counters;
    counters.load(m);
    Touch touch;
    const StepOutcome outcome = stepOne<Timing, Access>(core, counters, touch, jumped);
    // Done for every outcome, the stops included: the core works on copies, and runSteps reads
    // m.cpu.pc right after the step.
    core.store();
    counters.save(m);
    return outcome;
}

template <class Access>
StepOutcome stepTimedOrNot(Machine& m, const RunWatch& watch, bool& jumped) {
    // The timing is asked for again at each step, so a change of it between two steps holds from
    // the next one on.
    return m.timed.on ? stepMachine<Timed, Access>(m, watch, jumped) : stepMachine<Untimed, Access>(m, watch, jumped);
}

}  // namespace

StepOutcome stepInstruction(Machine& m) {
    // A single step makes no stop tests, so the mark of a jump to itself is dropped.
    bool jumped = false;
    return stepTimedOrNot<PlainAccess>(m, {}, jumped);
}

StepOutcome stepObserved(Machine& m, MemoryAccessObserver& observer) {
    bool jumped = false;
    return stepTimedOrNot<ObservedAccess>(m, RunWatch{nullptr, &observer, nullptr, nullptr}, jumped);
}

RunResult runSteps(Machine& m, const RunLimits& limits, const RunWatch& watch, const StepSides& sides) {
    const StopTests tests(limits, watch.conditions, limits.count);
    const MemoryBlock& program = *m.program;
    const bool observed = watch.observer != nullptr;
    uint64_t executed = 0;
    for (;;) {
        const uint16_t start = m.cpu.pc;
        // Copied before the step, because an instruction may write over program memory when code
        // and data overlap; afterStep still gets the bytes as they stood. The casts wrap the
        // address: from FFFF the other two bytes come from 0000 and 0001.
        const std::array<uint8_t, 3> bytes{program[start], program[static_cast<uint16_t>(start + 1)],
                                           program[static_cast<uint16_t>(start + 2)]};
        if (sides.before) sides.before(m);
        bool jumped = false;
        const StepOutcome outcome = observed ? stepTimedOrNot<ObservedAccess>(m, watch, jumped)
                                             : stepTimedOrNot<PlainAccess>(m, watch, jumped);
        // Both returns come before the count goes up, so the instruction that did not complete is
        // not counted, and after and afterStep do not hear of it, although before has already been
        // called.
        if (outcome == StepOutcome::UserStop) return {RunStop::UserStop, executed};
        if (outcome == StepOutcome::UndefinedOpcode) return {RunStop::UndefinedOpcode, executed};
        ++executed;
        if (sides.after) sides.after(m, start);
        if (sides.afterStep) sides.afterStep(start, bytes);
        RunStop stop;
        const bool met = watch.met != nullptr && *watch.met;
        if (tests.after(m, executed, m.cpu.pc, jumped, met, [] {}, stop)) return {stop, executed};
    }
}

RunResult runStepped(Machine& m, const RunLimits& limits, const StepObserver& afterStep) {
    return runSteps(m, limits, {}, StepSides{{}, {}, afterStep});
}

RunResult runLoop(Machine& m, const RunLimits& limits) {
    return m.timed.on ? runLoop<Timed, PlainAccess>(m, limits, {}) : runLoop<Untimed, PlainAccess>(m, limits, {});
}

RunResult runThreaded(Machine& m, const RunLimits& limits, const RunWatch& watch) {
    // The lambda runs on the other stack but writes to this variable by reference; each of its
    // four branches replaces the starting value.
    RunResult result{RunStop::UserStop, 0};
    // On a stack of its own (run_loop.cpp's page: the stack).
    callOnOwnStack(runStackBytes, [&] {
        const bool observed = watch.observer != nullptr;
        if (m.timed.on) {
            result = observed ? runLoop<Timed, ObservedAccess>(m, limits, watch)
                              : runLoop<Timed, PlainAccess>(m, limits, watch);
        } else {
            result = observed ? runLoop<Untimed, ObservedAccess>(m, limits, watch)
                              : runLoop<Untimed, PlainAccess>(m, limits, watch);
        }
    });
    return result;
}

RunResult runInstructions(Machine& m, const RunLimits& limits) { return runThreaded(m, limits, {}); }

}  // namespace tarno

/*
 * Runs the processor one instruction at a time or hands a whole run to the fast loop. A single
 * step works on a RunningCore made from the Machine and stored back afterwards; runStepped repeats
 * such steps and tests the stops between them. A machine with timing on goes to the timed engine
 * instead.
 */
#include "cpu/cycle.h"

#include <array>

#include "cpu/operations.h"
#include "cpu/own_stack.h"
#include "cpu/run_checks.h"
#include "cpu/run_loop.h"
#include "cpu/running_core.h"
#include "cpu/timed_engine.h"
#include "cpu/timed_run.h"

namespace tarno {

bool serveKeyRequest(Machine& m) {
    // Cleared before the poll, so that a request armed while the poll runs stays pending for the
    // next service.
    m.keyRequest.store(false, std::memory_order_relaxed);
    if (m.endRunRequest) {
        m.endRunRequest = false;
        return false;
    }
    return !m.hooks.keyboardPoll || m.hooks.keyboardPoll();
}

namespace {

static_assert((TraceBuffer::size & (TraceBuffer::size - 1)) == 0, "the trace index wraps by masking");

// The single step: the plain switch of executeInstruction, apart from the
// threaded run loop (run_loop.cpp), so that the two can be checked against
// each other.
StepOutcome step(RunningCore& core) {
    if (!keyServiceGoesOn(core)) {
        return StepOutcome::UserStop;
    }
    TraceBuffer& trace = core.machine.trace;
    // Recorded before the fetch moves the pc, so an undefined opcode leaves its address in the
    // trace too.
    trace.entries[trace.next] = core.cpu.pc.address();
    trace.next = static_cast<uint16_t>((trace.next + 1) & (TraceBuffer::size - 1));
    const uint8_t opcode = fetchByte(core);
    return op::executeInstruction(core, opcode) ? StepOutcome::Executed : StepOutcome::UndefinedOpcode;
}
}  // namespace

StepOutcome stepInstruction(Machine& m) {
    if (m.timed.on) return stepTimed(m);
    RunningCore core(m);
    const StepOutcome outcome = step(core);
    // Needed on every outcome: runStepped reads the new pc from the Machine, not from the core.
    core.store();
    return outcome;
}

RunResult runStepped(Machine& m, const RunLimits& limits, const StepObserver& afterStep) {
    const BreakpointMarks breakpoints(limits.breakpoints);
    const MemoryBlock& program = *m.program;
    uint64_t executed = 0;
    for (;;) {
        const uint16_t start = m.cpu.pc;
        // Copied before the step, since the instruction may overwrite its own code.
        const std::array<uint8_t, 3> bytes{program[start], program[static_cast<uint16_t>(start + 1)],
                                           program[static_cast<uint16_t>(start + 2)]};
        const StepOutcome outcome = stepInstruction(m);
        if (outcome == StepOutcome::UserStop) return {RunStop::UserStop, executed};
        if (outcome == StepOutcome::UndefinedOpcode) return {RunStop::UndefinedOpcode, executed};
        ++executed;
        if (afterStep) afterStep(start, bytes);
        RunStop stop;
        // The count is already at least 1 here, so a limit of 0 does not match. A pc back at its
        // start is not proof of a dead loop: a DJNZ aimed at itself returns there while still
        // counting down, hence the look at the bytes.
        if (stopAfterInstruction({executed == limits.maxInstructions, breakpoints.has(m.cpu.pc),
                                  limits.stopOnSelfLoop && m.cpu.pc == start && jumpsToItself(start, bytes) &&
                                      !jumpToItselfWaits(m)},
                                 stop)) {
            return {stop, executed};
        }
    }
}

// On a stack of its own (run_loop.cpp's page: the stack).
RunResult runInstructions(Machine& m, const RunLimits& limits) {
    if (m.timed.on) return runTimed(m, limits);
    RunResult result{RunStop::UserStop, 0};
    callOnOwnStack(runStackBytes, [&] {
        result = runLoop(m, limits);
    });
    return result;
}

}  // namespace tarno

/*
 * Runs a piece in two parts: all but its last instruction through runWatched, then the last one
 * through stepWatched. The second part repeats the loop's tests after an instruction without the
 * count, and adds to the number executed in the first.
 */
#include "cpu/watched_pieces.h"

#include "cpu/opcode_table.h"
#include "cpu/run_checks.h"

namespace tarno {

RunResult runWatchedPiece(Machine& m, const RunLimits& limits, StopConditions& conditions,
                          std::optional<WatchHit>& hit, const StepObserver& afterStep) {
    RunResult r{RunStop::Count, 0};
    if (limits.maxInstructions != 1) {
        // A limit of 0 sets no count and has to stay 0, as subtracting 1 would wrap; a limit of 5
        // gives 4.
        const uint64_t allButLast = limits.maxInstructions == 0 ? 0 : limits.maxInstructions - 1;
        r = runWatched(m, RunLimits{allButLast, limits.breakpoints, limits.stopOnSelfLoop}, conditions, hit, afterStep);
        if (r.stop != RunStop::Count) return r;
    }
    const BreakpointMarks breakpoints(limits.breakpoints);
    const uint16_t start = m.cpu.pc;
    const MemoryBlock& program = *m.program;
    // The bytes as they were when the instruction ran: it may write over them.
    const std::array<uint8_t, 3> bytes{program[start], program[static_cast<uint16_t>(start + 1)],
                                       program[static_cast<uint16_t>(start + 2)]};
    const uint8_t opcode = bytes[0];
    const StepOutcome outcome = stepWatched(m, conditions, hit);
    // An instruction that did not execute is not counted, and afterStep is not told of it.
    if (outcome == StepOutcome::UserStop) return {RunStop::UserStop, r.executed};
    if (outcome == StepOutcome::UndefinedOpcode) return {RunStop::UndefinedOpcode, r.executed};
    ++r.executed;
    if (afterStep) afterStep(start, bytes);
    const uint16_t pc = m.cpu.pc;
    r.stop = RunStop::Count;
    stopAfterInstruction({false, breakpoints.has(pc) && breakpointStops(conditions, m, pc),
                          limits.stopOnSelfLoop && pc == start && isJumpToSelf(opcode), hit.has_value()},
                         r.stop);
    return r;
}

}  // namespace tarno

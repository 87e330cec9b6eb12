#include "cpu/watched_pieces.h"

#include "cpu/opcode_table.h"
#include "cpu/run_checks.h"

namespace tarno {

RunResult runWatchedPiece(Machine& m, const RunLimits& limits, StopConditions& conditions,
                          std::optional<WatchHit>& hit) {
    RunResult r{RunStop::Count, 0};
    if (limits.maxInstructions != 1) {
        const uint64_t allButLast = limits.maxInstructions == 0 ? 0 : limits.maxInstructions - 1;
        r = runWatched(m, RunLimits{allButLast, limits.breakpoints, limits.stopOnSelfLoop}, conditions, hit);
        if (r.stop != RunStop::Count) return r;
    }
    const BreakpointMarks breakpoints(limits.breakpoints);
    const uint16_t start = m.cpu.pc;
    const uint8_t opcode = (*m.program)[start];
    const StepOutcome outcome = stepWatched(m, conditions, hit);
    if (outcome == StepOutcome::UserStop) return {RunStop::UserStop, r.executed};
    if (outcome == StepOutcome::UndefinedOpcode) return {RunStop::UndefinedOpcode, r.executed};
    ++r.executed;
    const uint16_t pc = m.cpu.pc;
    r.stop = RunStop::Count;
    stopAfterInstruction({false, breakpoints.has(pc) && breakpointStops(conditions, m, pc),
                          limits.stopOnSelfLoop && pc == start && isJumpToSelf(opcode), hit.has_value()},
                         r.stop);
    return r;
}

}  // namespace tarno

#include "cpu/watched_run.h"

#include <array>

#include "cpu/opcode_table.h"
#include "cpu/run_checks.h"

namespace tarno {
namespace {

// Matches every access against the watchpoints; the first that meets one
// is kept for the stop after the instruction.
class WatchpointObserver : public MemoryAccessObserver {
public:
    WatchpointObserver(const StopConditions& conditions, bool overlapped)
        : conditions_(conditions), overlapped_(overlapped) {}

    void accessed(const MemoryAccess& access) override {
        if (hit) return;
        const auto& watchpoints = conditions_.watchpoints;
        for (std::size_t i = 0; i < watchpoints.size(); ++i) {
            const auto seen = asSeenBy(watchpoints[i], access, overlapped_);
            if (!seen) continue;
            hit = WatchHit{i, *seen};
            return;
        }
    }

    std::optional<WatchHit> hit;

private:
    const StopConditions& conditions_;
    bool overlapped_;
};

}  // namespace

StepOutcome stepWatched(Machine& m, const StopConditions& conditions, std::optional<WatchHit>& hit) {
    WatchpointObserver observer(conditions, m.overlapped());
    const StepOutcome outcome = stepObserved(m, observer);
    hit = observer.hit;
    return outcome;
}

RunResult runWatched(Machine& m, const RunLimits& limits, StopConditions& conditions, std::optional<WatchHit>& hit,
                     const StepObserver& afterStep) {
    const BreakpointMarks breakpoints(limits.breakpoints);
    const MemoryBlock& program = *m.program;
    WatchpointObserver observer(conditions, m.overlapped());
    hit.reset();
    uint64_t executed = 0;
    for (;;) {
        const uint16_t start = m.cpu.pc;
        const std::array<uint8_t, 3> bytes{program[start], program[static_cast<uint16_t>(start + 1)],
                                           program[static_cast<uint16_t>(start + 2)]};
        observer.hit.reset();
        const StepOutcome outcome = stepObserved(m, observer);
        if (outcome == StepOutcome::UserStop) return {RunStop::UserStop, executed};
        if (outcome == StepOutcome::UndefinedOpcode) return {RunStop::UndefinedOpcode, executed};
        ++executed;
        if (afterStep) afterStep(start, bytes);
        const uint16_t pc = m.cpu.pc;
        RunStop stop;
        if (stopAfterInstruction({executed == limits.maxInstructions,
                                  breakpoints.has(pc) && breakpointStops(conditions, m, pc),
                                  limits.stopOnSelfLoop && pc == start && isJumpToSelf(bytes[0]),
                                  observer.hit.has_value()},
                                 stop)) {
            if (stop == RunStop::Watchpoint) hit = observer.hit;
            return {stop, executed};
        }
    }
}

}  // namespace tarno

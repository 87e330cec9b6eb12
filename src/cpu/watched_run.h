#pragma once
#include <cstddef>
#include <optional>

#include "cpu/cycle.h"
#include "cpu/memory_access.h"
#include "cpu/stop_conditions.h"

namespace tarno {

// The watchpoint that stopped a run, and the first access of the
// instruction that met it.
struct WatchHit {
    std::size_t watchpoint;  // its index in StopConditions::watchpoints
    MemoryAccess access;
};

// The run loop's stops taken one observed instruction at a time, with the
// watchpoints and the breakpoints' conditions besides: the path of every
// run that has any of them (a run without takes the full-speed loop, which
// knows nothing of them). The tests after an instruction are those of
// stopAfterInstruction, in its order; a watchpoint stops after the
// instruction that met it, whatever else that instruction did. afterStep,
// when given, sees each executed instruction as runStepped's does.
// Bracketed by beginRun and endRun like runInstructions.
// One observed instruction, as stepInstruction (no stop tests): hit tells
// the first watchpoint it met, if any. For the animation. Needs beginRun first.
StepOutcome stepWatched(Machine& m, const StopConditions& conditions, std::optional<WatchHit>& hit);

// Where the count stands among the tests after the instruction that reaches
// it: first, as in every run; or last, so that the stops of that instruction
// are told and the count only when it has none (a piece of a longer run).
enum class CountTest : uint8_t { First, Last };

RunResult runWatched(Machine& m, const RunLimits& limits, StopConditions& conditions, std::optional<WatchHit>& hit,
                     const StepObserver& afterStep = {}, CountTest count = CountTest::First);

}  // namespace tarno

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

// One observed instruction, as stepInstruction (no stop tests): hit tells
// the first watchpoint it met, if any. For the animation. Needs beginRun first.
StepOutcome stepWatched(Machine& m, const StopConditions& conditions, std::optional<WatchHit>& hit);

// The run loop's stops with the watchpoints and the breakpoints' conditions
// besides, in either timing: the path of every run that has any of them.
// The tests after an instruction are those of every run, in their order; a
// watchpoint stops after the instruction that met it, whatever else that
// instruction did, and limits.count says where the count stands among them
// (CountTest::Last for the history's pieces). It runs threaded, told only of
// the accesses that may meet a watchpoint, unless afterStep is given (it
// sees each executed instruction as runStepped's does) or a watchpoint is
// on a register SFR that instructions change by name (A, B, PSW, SP, DPL,
// DPH): then one instruction at a time. Bracketed by beginRun and endRun
// like runInstructions.
RunResult runWatched(Machine& m, const RunLimits& limits, StopConditions& conditions, std::optional<WatchHit>& hit,
                     const StepObserver& afterStep = {});

}  // namespace tarno

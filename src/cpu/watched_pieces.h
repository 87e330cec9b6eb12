#pragma once
#include <optional>

#include "cpu/cycle.h"
#include "cpu/stop_conditions.h"
#include "cpu/watched_run.h"

namespace tarno {

// The watched run as the history runs it, piece by piece (a PieceRun): the
// piece's count is tested after the other stops of its last instruction, so
// that a watchpoint it meets or a breakpoint condition it satisfies is not
// hidden by where the piece happens to end. afterStep, when given, sees each
// executed instruction as runStepped's does.
RunResult runWatchedPiece(Machine& m, const RunLimits& limits, StopConditions& conditions,
                          std::optional<WatchHit>& hit, const StepObserver& afterStep = {});

}  // namespace tarno

#pragma once
#include <optional>

#include "cpu/cycle.h"
#include "cpu/stop_conditions.h"
#include "cpu/watched_run.h"

namespace tarno {

// The watched run as the history runs it, piece by piece (a PieceRun): the
// last instruction of a piece is stepped on its own, so that a watchpoint
// it meets or a breakpoint condition it satisfies is not hidden by the
// piece's count. afterStep, when given, sees each executed instruction as
// runStepped's does.
RunResult runWatchedPiece(Machine& m, const RunLimits& limits, StopConditions& conditions,
                          std::optional<WatchHit>& hit, const StepObserver& afterStep = {});

}  // namespace tarno

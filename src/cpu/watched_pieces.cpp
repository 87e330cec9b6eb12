/*
 * Runs one piece of a watched run by handing it to runWatched with CountTest::Last.
 */
#include "cpu/watched_pieces.h"

namespace tarno {

RunResult runWatchedPiece(Machine& m, const RunLimits& limits, StopConditions& conditions,
                          std::optional<WatchHit>& hit, const StepObserver& afterStep) {
    return runWatched(m, limits, conditions, hit, afterStep, CountTest::Last);
}

}  // namespace tarno

#pragma once
#include <functional>

#include "cpu/cycle.h"
#include "cpu/run_loop.h"

namespace tarno {

// What a run one instruction at a time does beside each step: before and
// after it, on the machine as it stands (a watch on the registers that
// instructions change by name), and afterStep as runStepped's.
struct StepSides {
    std::function<void(Machine&)> before;
    std::function<void(Machine&, uint16_t start)> after;
    StepObserver afterStep;
};

// The one loop of steps, in the machine's timing: the stops of the threaded
// loop, one instruction at a time, observed when watch has an observer.
RunResult runSteps(Machine& m, const RunLimits& limits, const RunWatch& watch, const StepSides& sides);

// The threaded loop of the machine's timing, plain or observed as watch
// says, on the loop's own stack.
RunResult runThreaded(Machine& m, const RunLimits& limits, const RunWatch& watch);

}  // namespace tarno

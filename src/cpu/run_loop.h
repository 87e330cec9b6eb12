#pragma once
#include "cpu/cycle.h"

namespace tarno {

// The threaded full-speed loop (src/cpu/run_loop.cpp); runInstructions calls
// it on the loop's own stack.
RunResult runLoop(Machine& m, const RunLimits& limits);

}  // namespace tarno

#pragma once
#include "cpu/cycle.h"

namespace tarno {

// The run and the single step of timed mode, with the stops of the untimed
// ones: each instruction costs its machine cycles, and timers, pins, the
// serial line and interrupts act between instructions at their cycles. A
// jump to itself stops only when no enabled interrupt can come any more.
// Bracketed by beginRun and endRun.
RunResult runTimed(Machine& m, const RunLimits& limits);
StepOutcome stepTimed(Machine& m);

}  // namespace tarno

#pragma once
#include <cstdint>

#include "cpu/addressing.h"
#include "cpu/alu.h"
#include "cpu/cycle.h"
#include "cpu/memory_access.h"

// The operations of instructions.h for each core: op:: for the RunningCore
// of the run loop and the single step, observed:: for the ObservedCore of
// the observed step (memory_access.h), which tells every access. Plain
// functions of a named core rather than templates: so the run loop's code
// is the same as without the observed step.

namespace tarno::op {
using Core = RunningCore;
#include "cpu/instructions.h"
}  // namespace tarno::op

namespace tarno::observed {
using Core = ObservedCore;
#include "cpu/instructions.h"
}  // namespace tarno::observed

namespace tarno::writes_observed {
using Core = WriteObservedCore;
#include "cpu/instructions.h"
}  // namespace tarno::writes_observed

#pragma once
#include <cstdint>

#include "cpu/addressing.h"
#include "cpu/alu.h"
#include "cpu/cycle.h"

// The operations of the 8051 instruction set. One operation serves a whole
// column of the opcode map: n = opcode & 7 picks Rn, i = opcode & 1 picks [Ri].
// Each direct operand and each bit is read at most once and written at most
// once, the read first; the serial port and the hardware link see that order.
// Every operation is forced inline: the run loop keeps the RunningCore in host
// registers only as long as no call takes its address.
//
// The operations are written once, in operations.inc, for a core named Core,
// and included twice: in tarno::op for the RunningCore of the run loop and
// the single step, and in tarno::observed for the ObservedCore of the
// observed step (memory_access.h), which tells every access. Plain
// functions rather than templates of the core: so the run loop is compiled
// exactly as it is without the observed step. The few operations that reach
// a memory other than through addressing.h's reads and writes take those
// instead when observed (if constexpr); the plain cores keep their own lines.

namespace tarno::op {
using Core = RunningCore;
#include "cpu/operations.inc"
}  // namespace tarno::op

namespace tarno::observed {
using Core = ObservedCore;
#include "cpu/operations.inc"
}  // namespace tarno::observed

#pragma once
#include <cstdint>
#include <optional>

#include "cpu/state.h"
#include "shell/run_control.h"
#include "symbols/program_symbols.h"

// Where the step commands end a run: tests after each instruction, made on
// the machine alone, so that they hold with or without symbols.

namespace tarno {

// An ACALL or LCALL at the pc: where it will return to, with the SP it is made with.
std::optional<CallReturn> callAtPc(const Machine& m);

// The interrupt just entered, while the pc stands at its vector with its
// return address on top of the stack.
std::optional<CallReturn> interruptAtPc(const Machine& m, const std::optional<InterruptEntry>& entered);

// Step over: back at the return address with SP where it was before the
// call, so that a recursive call reaching the same address deeper down goes on.
StepEnd returnedTo(CallReturn back);

// Step out: a RET or RETI that leaves SP below every value it had since the
// step began. A call made meanwhile returns to the SP it was made at, which
// was one of them, however far the function popped its own pushes before
// making it; only the function's own return goes below its return address.
StepEnd returnedBelow(uint8_t entrySp);

// Step a line: the start of a C line other than the one the step began on,
// or of the same line in another function or at another stack depth (a
// recursive call). Code without line records (start-up, library routines)
// is run through, and so is the rest of a line a call returns into.
// The lines of interrupt routines count only when intoInterrupts is set (the
// step begins in one, or at the vector of one just entered): an interrupt
// taken during the step runs through, and the step ends after its RETI.
StepEnd reachedNextLine(const ProgramSymbols& symbols, uint16_t pc, uint8_t sp, bool intoInterrupts);

}  // namespace tarno

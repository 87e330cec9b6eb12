#pragma once
#include "shell/command_table.h"

namespace tarno {

// O: an ACALL or LCALL, or the interrupt routine just entered at its
// vector, runs to its return; any other instruction is one step.
CommandFinish stepOverCommand(Session& session);
// U: runs until a RET or RETI leaves the function the pc is in.
CommandFinish stepOutCommand(Session& session);
// S: runs to the start of the next C line; without line records, one instruction.
CommandFinish stepLineCommand(Session& session);

}  // namespace tarno

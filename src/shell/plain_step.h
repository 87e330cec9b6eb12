#pragma once
#include "shell/command_table.h"

namespace tarno {

// Space: one instruction between beginRun and endRun, with no keyboard hook
// and no breakpoint test; an undefined opcode leaves the PC on it. Then the
// PC is brought into view.
CommandFinish stepOneInstruction(Session& session);

}  // namespace tarno

#pragma once
#include "shell/command_table.h"

namespace tarno {

// M: the code window goes on to its next mode: disassembly, mixed, source.
CommandFinish codeModeCommand(Session& session);
// E: asks for a variable's name and shows its value in the message window.
CommandFinish showVariableCommand(Session& session);

}  // namespace tarno

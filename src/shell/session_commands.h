#pragma once
#include "shell/command_table.h"

namespace tarno {

// The commands about the program itself rather than the machine.

// F1: the "Emulator commands" help page.
CommandFinish showEmulatorHelp(Session& session);
// Esc: "Terminate TARNO"; a yes ends the program.
CommandFinish terminateTarno(Session& session);

}  // namespace tarno

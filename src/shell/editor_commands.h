#pragma once
#include "shell/command_table.h"

namespace tarno {

// The commands that change the machine between runs, each in an editor of
// the views.

// I, D, P: the memory editor on internal, data or program memory. After D
// and P the code window is redrawn too: with the memories overlapped D edits
// the code.
CommandFinish editInternalMemory(Session& session);
CommandFinish editDataMemory(Session& session);
CommandFinish editProgramMemory(Session& session);

// C: "Change register? " then "New value for %s? ".
CommandFinish changeRegisterCommand(Session& session);

// F: the SFR window on the name table from P0 on; the register window shows
// the entries before it.
CommandFinish functionRegistersCommand(Session& session);

}  // namespace tarno

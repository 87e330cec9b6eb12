#pragma once
#include "cpu/memory_space.h"
#include "shell/command_table.h"

namespace tarno {

// The commands that change the machine between runs.

// The memory editor on one space until Esc; its view keeps cursor, page and
// entry mode for the next use.
void editMemory(Session& session, MemorySpace space);

// I, D, P: the editor on internal, data or program memory. After D and P the
// code window is redrawn too: with the memories overlapped D edits the code.
CommandFinish editInternalMemory(Session& session);
CommandFinish editDataMemory(Session& session);
CommandFinish editProgramMemory(Session& session);

// C: "Change register? " then "New value for %s? ".
CommandFinish changeRegister(Session& session);

}  // namespace tarno

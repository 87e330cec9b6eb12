#pragma once
#include "console/keys.h"
#include "shell/command_table.h"
#include "shell/session.h"

namespace tarno {

// Carries out the command bound to the key; a-z count as A-Z. A key bound to
// nothing only refreshes.
CommandFinish executeCommand(Session& session, KeyCode key);

// One pass of the loop for a key already read: the command, then the windows
// its finish names. False once the user has confirmed termination.
bool runCommand(Session& session, KeyCode key);

// Reads keys and runs their commands until the user confirms termination.
void commandLoop(Session& session);

}  // namespace tarno

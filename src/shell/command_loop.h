#pragma once
#include "console/keys.h"
#include "shell/session.h"

namespace tarno {

// How a command ends.
enum class CommandFinish {
    Refresh,    // the register and memory windows are redrawn
    Direct,     // the windows stay as the command left them
    Terminate,  // the user confirmed the end of the program
};

// Carries out the command that the key names; a-z count as A-Z.
CommandFinish executeCommand(Session& session, KeyCode key);

// One pass of the loop for a key already read: the command and its finish.
// False once the user has confirmed termination.
bool runCommand(Session& session, KeyCode key);

// Reads keys and runs their commands until the user confirms termination.
void commandLoop(Session& session);

}  // namespace tarno

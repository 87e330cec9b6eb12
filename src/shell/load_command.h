#pragma once
#include "shell/command_loop.h"

namespace tarno {

// Loads currentFileName into program memory, reporting in the message window
// (with progress when it takes a while); true when it loaded. A failed load
// leaves memory and the PC as they were.
bool loadCurrentFile(Session& session);

// The symbols of the program just loaded: the file named by --symbols, else
// the ones beside the program. One line in the message window tells what was
// read, or why a file there was not.
void loadProgramSymbols(Session& session);

// L: edits currentFileName in a prompt and loads it on Enter. Edits stay in
// the name whichever key ends the field, unless the load they asked for fails.
CommandFinish loadCommand(Session& session);

}  // namespace tarno

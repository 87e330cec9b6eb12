#pragma once
#include "shell/command_loop.h"

namespace tarno {

// L: edits currentFileName in a prompt and loads it on Enter. Edits stay in
// the name whichever key ends the field.
CommandFinish loadCommand(Session& session);

}  // namespace tarno

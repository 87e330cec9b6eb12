#pragma once
#include "shell/command_table.h"

namespace tarno {

// T: walks the trace buffer with the code window following; Esc puts the PC back.
CommandFinish tracebackCommand(Session& session);

}  // namespace tarno

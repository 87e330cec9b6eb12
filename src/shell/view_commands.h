#pragma once
#include "shell/command_table.h"

namespace tarno {

// The commands that move what the code and memory windows show.

// J: brings the PC into view in the code window.
CommandFinish jumpToPc(Session& session);
// N: the last line of the code window becomes the first.
CommandFinish nextCodePage(Session& session);
// F2: "Code address? " sets the code window's start; the window is redrawn
// whatever the answer.
CommandFinish setCodeAddress(Session& session);

// T: the traceback viewer; the code window follows it and is put back after.
CommandFinish tracebackCommand(Session& session);

// Up, Down, PgUp, PgDn: the memory window one row of 4 or one page of 64
// bytes back or on.
CommandFinish memoryLineBack(Session& session);
CommandFinish memoryLineOn(Session& session);
CommandFinish memoryPageBack(Session& session);
CommandFinish memoryPageOn(Session& session);

}  // namespace tarno

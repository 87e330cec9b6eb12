#pragma once
#include "console/terminal.h"
#include "shell/options.h"
#include "shell/session.h"

namespace tarno {

// From the banner to the four windows with the status line, the named file
// loaded and the views drawn; the command loop comes next.
void startUp(Session& session);

// Closes the four windows, which gives back the screen as it was before.
void shutDown(Session& session);

// The whole full-screen program; gives the exit status.
int runTarno(Terminal& terminal, const CommandLine& commandLine);

}  // namespace tarno

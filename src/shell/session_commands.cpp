/*
 * Shows the emulator help, or asks before ending the program; a declined question finishes with
 * Refresh, the help with Direct.
 */
#include "shell/session_commands.h"

#include "console/prompts.h"
#include "shell/session.h"

namespace tarno {

CommandFinish showEmulatorHelp(Session& session) {
    showHelp(session.console, HelpPageId::EmulatorCommands);
    return CommandFinish::Direct;
}

CommandFinish terminateTarno(Session& session) {
    return confirm(session.console, "Terminate TARNO") ? CommandFinish::Terminate : CommandFinish::Refresh;
}

}  // namespace tarno

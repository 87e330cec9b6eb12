/*
 * Reads a key, runs its command and redraws the windows that the command's result names, until a
 * command asks to terminate. Unbound keys take the same path with a plain refresh.
 */
#include "shell/command_loop.h"

#include "console/prompts.h"
#include "views/code_window.h"
#include "views/register_windows.h"

namespace tarno {

CommandFinish executeCommand(Session& session, KeyCode key) {
    const CommandHandler handler = findCommand(key);
    const CommandFinish finish = handler ? handler(session) : refreshOnly(session);
    // What a serial device had to say during the command comes after all it wrote.
    session.serialLinks.deliverReports();
    return finish;
}

bool runCommand(Session& session, KeyCode key) {
    const CommandFinish finish = executeCommand(session, key);
    // Tested before any drawing, so termination leaves the windows untouched. Refresh has both the
    // Registers and Memory bits and so draws two windows.
    if (includes(finish, CommandFinish::Terminate)) return false;
    ViewContext view = session.view();
    if (includes(finish, CommandFinish::Code)) drawCodeWindow(view);
    if (includes(finish, CommandFinish::Registers)) drawRegisterWindow(view);
    if (includes(finish, CommandFinish::Memory)) drawMemoryWindow(view);
    return true;
}

void commandLoop(Session& session) {
    while (runCommand(session, waitKey(session.console))) {
    }
}

}  // namespace tarno

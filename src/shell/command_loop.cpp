#include "shell/command_loop.h"

#include "shell/load_command.h"
#include "shell/prompts.h"
#include "shell/serial_commands.h"
#include "views/code_window.h"
#include "views/register_windows.h"

namespace tarno {
namespace {

constexpr uint16_t memoryLineBytes = 4;
constexpr uint16_t memoryPageBytes = 64;  // 16 lines of 4 bytes

CommandFinish scrollMemoryWindow(Session& session, int delta) {
    uint16_t& start = session.positions.memoryWindowStart;
    start = static_cast<uint16_t>(start + delta);
    return CommandFinish::Refresh;
}

CommandFinish nextCodePage(Session& session) {
    ViewContext view = session.view();
    session.positions.codeWindowStart = session.positions.codeWindowLast;
    drawCodeWindow(view);
    return CommandFinish::Direct;
}

CommandFinish setDisassemblerAddress(Session& session) {
    enterNumber(session.console, "Code address? ", 16, session.positions.codeWindowStart);
    ViewContext view = session.view();
    drawCodeWindow(view);
    return CommandFinish::Direct;
}

CommandFinish jumpToPc(Session& session) {
    ViewContext view = session.view();
    followPc(view);
    return CommandFinish::Refresh;
}

CommandFinish terminate(Session& session) {
    return confirm(session.console, "Terminate TARNO") ? CommandFinish::Terminate : CommandFinish::Refresh;
}

}  // namespace

CommandFinish executeCommand(Session& session, KeyCode key) {
    switch (upperCaseKey(key)) {
        case 'J': return jumpToPc(session);
        case 'L': return loadCommand(session);
        case 'N': return nextCodePage(session);
        case key::F1:
            showHelp(session.console, HelpPageId::EmulatorCommands);
            return CommandFinish::Direct;
        case key::F2: return setDisassemblerAddress(session);
        case key::F3: return setupSerialPort(session);
        case key::Up: return scrollMemoryWindow(session, -memoryLineBytes);
        case key::Down: return scrollMemoryWindow(session, memoryLineBytes);
        case key::PgUp: return scrollMemoryWindow(session, -memoryPageBytes);
        case key::PgDn: return scrollMemoryWindow(session, memoryPageBytes);
        case key::Esc: return terminate(session);
        // Keys of commands not built yet, and keys that name no command:
        // nothing but the refresh.
        default: return CommandFinish::Refresh;
    }
}

bool runCommand(Session& session, KeyCode key) {
    switch (executeCommand(session, key)) {
        case CommandFinish::Terminate: return false;
        case CommandFinish::Refresh: {
            ViewContext view = session.view();
            drawRegisterWindows(view);
            return true;
        }
        case CommandFinish::Direct: return true;
    }
    return true;
}

void commandLoop(Session& session) {
    while (runCommand(session, waitKey(session.console))) {
    }
}

}  // namespace tarno

#include "shell/run_commands.h"

#include "shell/prompts.h"
#include "shell/run_control.h"
#include "shell/session.h"
#include "views/code_window.h"
#include "views/register_windows.h"

namespace tarno {
namespace {

void stopReport(Session& session) {
    session.console.cursorOff();
    ViewContext view = session.view();
    followPc(view);
    session.console.printWindow(session.windows.messages, ", Stopped at %04x", session.machine->cpu.pc);
}

}  // namespace

CommandFinish goCommand(Session& session) {
    Console& console = session.console;
    uint16_t count = 0;
    const int answer = enterNumber(console, "Execute how many instructions (CR=Non-stop)? ", 10, count);
    if (answer == key::Esc) return CommandFinish::Refresh;
    console.printWindow(session.windows.messages, "\nExecuting at %04x", session.machine->cpu.pc);
    if (!session.serialPort.physicalSerial) {
        // The program's serial output appears at this cursor.
        console.cursorLine();
        console.updateCursor();
    }
    if (answer == key::Enter) {
        runProgram(session, 0);
    } else if (count != 0) {
        runProgram(session, count);
    }
    stopReport(session);
    reportKeysNotTaken(session);
    return CommandFinish::Refresh;
}

CommandFinish animateCommand(Session& session) {
    Console& console = session.console;
    Machine& m = *session.machine;
    uint16_t count = 65535;
    const int answer = enterNumber(console, "Animate how many instructions (CR=Non-stop)? ", 10, count);
    if (answer == key::Esc) return CommandFinish::Direct;
    const bool counted = answer == numberAccepted;
    console.printWindow(session.windows.messages, "\nAnimating at %04x", m.cpu.pc);
    ViewContext view = session.view();
    while (count != 0) {
        if (counted) --count;
        stepOnce(session);
        // Keys other than Esc are dropped: they do not reach the serial port.
        if (console.testKey() == key::Esc) break;
        if (isBreakpoint(session.breakpoints, m.cpu.pc)) break;
        followPc(view);
        drawRegisterWindows(view);
    }
    stopReport(session);
    return CommandFinish::Refresh;
}

CommandFinish stepCommand(Session& session) {
    stepOnce(session);
    ViewContext view = session.view();
    followPc(view);
    return CommandFinish::Refresh;
}

CommandFinish vectorCommand(Session& session) {
    std::array<std::string_view, interruptSources.size()> names;
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = interruptSources[i].name;
    int& choice = session.runControl.vectorMenuChoice;
    if (menuSelect(session.console, 31, 6, (*session.styles)[WindowRole::Popup], names, choice) != 0) {
        return CommandFinish::Refresh;
    }
    vectorToInterrupt(session, interruptSources[static_cast<std::size_t>(choice)]);
    ViewContext view = session.view();
    followPc(view);
    return CommandFinish::Refresh;
}

}  // namespace tarno

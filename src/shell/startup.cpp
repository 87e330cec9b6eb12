/*
 * Builds a session in a fixed order, hands it to the command loop and closes its windows at the
 * end. The machine is an empty optional until startUp fills it, so whatever dereferences it has to
 * come after that step. The serial callback, the machine's serial pointer and the later failure
 * reports all refer back into the one Session that runTarno keeps on its stack, so none of them
 * may be used once it has returned.
 */
#include "shell/startup.h"

#include "console/escape_controls.h"
#include "shell/banner.h"
#include "shell/command_loop.h"
#include "shell/load_command.h"
#include "shell/run_control.h"
#include "shell/run_figures.h"
#include "views/code_window.h"
#include "views/register_windows.h"

namespace tarno {
namespace {

void connectSerialPort(Session& session) {
    session.serialPort.physicalSerial = false;
    // The callback keeps a reference to the session. The port that stores it is a member of that
    // session, and a Session cannot be copied, so the reference stays good as long as the port
    // does.
    session.serialPort.transmit = [&session](uint8_t byte) {
        // Output during a step goes after its "Executing at", as in G.
        announceRun(session);
        session.console.putChar(byte);
        session.console.updateCursor();
        // During a run the key watcher has it shown within its flush interval.
        session.runControl.watched.outputWaiting.store(true, std::memory_order_relaxed);
    };
    session.machine->serial = &session.serialPort;
}

}  // namespace

void startUp(Session& session) {
    Console& console = session.console;

    const WindowHandle banner = openBanner(console);
    session.styles = &chooseStyleTable(session.options.monochrome || console.monochrome());
    session.machine.emplace(session.options.overlapped);
    session.machine->timed.on = session.options.timed;
    session.machine->timed.xtalHz = session.options.xtalHz;
    connectSerialPort(session);
    // The message window is not open yet, so the lines are kept here and shown once it is.
    const std::vector<std::string> serialLines = session.serialLinks.startUp(*session.machine, session.serialPort);
    resetProcessor(*session.machine);
    clearBreakpoints(session.breakpoints);
    bannerWait(console);
    console.closeWindow(banner);

    // The window styles were chosen above, before the machine was made; the windows take them from
    // here.
    session.windows = openScreenWindows(console, *session.styles);
    console.cursorOff();
    console.printWindow(session.windows.messages, "Code and data are %s, Hardware emulation is %sabled",
                        session.options.overlapped ? "overlapped" : "separate",
                        session.machine->hardwareEmulation ? "en" : "dis");
    if (session.machine->timed.on) {
        std::string line(1, '\n');
        line += timedModeLine(session.machine->timed);
        console.putString(line, session.windows.messages);
    }
    // The devices' lines name them as the command line did.
    const auto sayDeviceLine = [&console, messages = session.windows.messages](const std::string& line) {
        console.putString("\n", messages);
        console.putString(escapeControls(line), messages);
    };
    for (const std::string& line : serialLines) sayDeviceLine(line);
    // The report is called after startUp has returned, so the lambda holds the window handle by
    // value and refers to the session's console, not to a local object.
    session.serialLinks.setReport(sayDeviceLine);
    session.serialLinks.holdReports();
    if (session.options.fileNamed) loadCurrentFile(session);
    // What the record, when it begins, compares a change by hand before the first instruction with.
    session.history.markStart(*session.machine);

    ViewContext view = session.view();
    // Read after the load, so that the code window starts at the pc as the load left it.
    session.positions.codeWindowStart = session.machine->cpu.pc;
    drawCodeWindow(view);
    drawRegisterWindows(view);
    console.putString("\nPress F1 for help", session.windows.messages);
}

void shutDown(Session& session) { closeScreenWindows(session.console, session.windows); }

int runTarno(Terminal& terminal, const CommandLine& commandLine) {
    Session session(terminal, commandLine);
    startUp(session);
    commandLoop(session);
    shutDown(session);
    session.console.refresh();
    return 0;
}

}  // namespace tarno

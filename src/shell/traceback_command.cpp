/*
 * Steps through the addresses recorded in the machine's trace while the code window shows them.
 * tracebackCommand opens a popup and loops: it draws the position, lends the traced address to the
 * CPU's PC, lets the code window follow and then acts on one key. F3 and F4 go through
 * searchTrace, which moves the caller's position only when it finds a match. Esc ends the loop,
 * and the PC saved at the start goes back.
 */
#include "shell/traceback_command.h"

#include "console/prompts.h"
#include "shell/session.h"
#include "views/code_window.h"
#include "views/traceback_viewer.h"

namespace tarno {
namespace {

// F3 and F4: Enter alone looks for the address at the current position.
void searchTrace(Session& session, TracePosition& position, bool backward) {
    const TraceBuffer& trace = session.machine->trace;
    uint16_t address = tracedAddress(trace, position);
    const std::string_view prompt = backward ? "Search backward for (CR=Current address)? "
                                             : "Search forward for (CR=Current address)? ";
    // Esc leaves before the search, so the position stays where it was.
    if (enterNumber(session.console, prompt, 16, address) == key::Esc) return;
    const auto found = backward ? searchTraceBackward(trace, position, address)
                                : searchTraceForward(trace, position, address);
    if (found) {
        position = *found;
    } else {
        session.console.printWindow(session.windows.messages, "\n%04x: Not found", address);
    }
}

}  // namespace

CommandFinish tracebackCommand(Session& session) {
    Machine& m = *session.machine;
    Console& console = session.console;
    const uint16_t savedPc = m.cpu.pc;
    recordCurrentPc(m.trace, m.cpu.pc);
    const WindowHandle window = console.openWindow(traceWindowX, traceWindowY, traceWindowWidth, traceWindowHeight,
                                                   (*session.styles)[WindowRole::Popup]);
    ViewContext view = session.view();
    TracePosition position = 0;
    for (;;) {
        drawTracePosition(console, window, position);
        m.cpu.pc = tracedAddress(m.trace, position);
        followPc(view);
        const KeyCode k = waitKey(console);
        if (k == key::Esc) break;
        if (k == key::F1) {
            showHelp(console, HelpPageId::TracebackCommands);
        } else if (k == key::F2) {
            // The preset lies at the top of the 16-bit range; a number above oldestTracePosition
            // leaves the position alone.
            uint16_t wanted = 0xFFFF;
            enterNumber(console, "New position? ", 10, wanted);
            if (wanted <= oldestTracePosition) position = wanted;
        } else if (k == key::F3 || k == key::F4) {
            searchTrace(session, position, k == key::F3);
        } else {
            position = moveTracePosition(position, k);
        }
    }
    // The real PC must be back before drawCodeWindow, which would otherwise run with the last
    // traced address.
    m.cpu.pc = savedPc;
    console.closeWindow(window);
    drawCodeWindow(view);
    return CommandFinish::Direct;
}

}  // namespace tarno

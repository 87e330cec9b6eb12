/*
 * Walks back and forth through the recorded instruction addresses while the code window follows.
 * The viewer lends the machine's PC to the display: each turn of its loop stores the traced
 * address there, and the real PC is put back on leaving. Positions count backward in time, so a
 * backward search goes up in number and a forward one down.
 */
#include "views/traceback_viewer.h"

#include <string_view>

#include "console/prompts.h"
#include "views/address_prompt.h"
#include "views/code_window.h"

namespace tarno {
namespace {

// True when the action moves the position, which it then has done.
bool movePosition(TracePosition& position, TracebackAction action) {
    switch (action) {
    case TracebackAction::Previous:
        if (position < oldestTracePosition) ++position;
        return true;
    case TracebackAction::Next:
        if (position > 0) --position;
        return true;
    case TracebackAction::PageBack:
        // The comparison comes before the addition so that the position stops at the oldest entry:
        // 4000 becomes 4050, but 4060 becomes 4095.
        position = position < oldestTracePosition - tracePageStep ? position + tracePageStep : oldestTracePosition;
        return true;
    // Positions are unsigned, so a subtraction below zero would wrap; 120 becomes 70 and 30
    // becomes 0.
    case TracebackAction::PageOn: position = position > tracePageStep ? position - tracePageStep : 0; return true;
    case TracebackAction::Oldest: position = oldestTracePosition; return true;
    case TracebackAction::Newest: position = 0; return true;
    default: return false;
    }
}

// F3 and F4: Enter alone looks for the address at the current position.
void searchTrace(ViewContext& view, TracePosition& position, bool backward) {
    const TraceBuffer& trace = view.machine.trace;
    // The prompt starts from this address, which is what makes Enter alone search for the current
    // one.
    uint16_t address = tracedAddress(trace, position);
    const std::string_view prompt = backward ? "Search backward for (CR=Current address)? "
                                             : "Search forward for (CR=Current address)? ";
    if (enterAddressValue(view, prompt, address) == key::Esc) return;
    const auto found = backward ? searchTraceBackward(trace, position, address)
                                : searchTraceForward(trace, position, address);
    if (found) {
        position = *found;
    } else {
        view.console.printWindow(view.windows.messages, "\n%04x: Not found", address);
    }
}

}  // namespace

TracePosition moveTracePosition(TracePosition position, KeyCode key) {
    if (const auto action = boundAction(tracebackKeys, key)) movePosition(position, *action);
    return position;
}

std::optional<TracePosition> searchTraceBackward(const TraceBuffer& trace, TracePosition from, uint16_t address) {
    // Starting one further on keeps the current entry from being found again, so repeated searches
    // advance.
    for (unsigned p = from + 1u; p <= oldestTracePosition; ++p) {
        if (tracedAddress(trace, static_cast<TracePosition>(p)) == address) return static_cast<TracePosition>(p);
    }
    return std::nullopt;
}

std::optional<TracePosition> searchTraceForward(const TraceBuffer& trace, TracePosition from, uint16_t address) {
    // The test comes before the decrement: from 3 the loop looks at 2, 1 and 0, and from 0 at
    // nothing.
    for (unsigned p = from; p-- > 0;) {
        if (tracedAddress(trace, static_cast<TracePosition>(p)) == address) return static_cast<TracePosition>(p);
    }
    return std::nullopt;
}

void drawTracePosition(Console& console, WindowHandle window, TracePosition position) {
    console.gotoXY(0, 0, window);
    console.printWindow(window, "Traceback position: %4u", unsigned{position});
}

void viewTraceback(ViewContext& view) {
    Machine& m = view.machine;
    Console& console = view.console;
    // Must be saved before the loop, which overwrites the PC on each turn.
    const uint16_t savedPc = m.cpu.pc;
    // Without this, position 0 would read whatever an earlier instruction left in the next free
    // slot.
    recordCurrentPc(m.trace, m.cpu.pc);
    const WindowHandle window = console.openWindow(traceWindowX, traceWindowY, traceWindowWidth, traceWindowHeight,
                                                   view.styles[WindowRole::Popup]);
    TracePosition position = 0;
    for (;;) {
        drawTracePosition(console, window, position);
        m.cpu.pc = tracedAddress(m.trace, position);
        followPc(view);
        const auto action = boundAction(tracebackKeys, waitKey(console));
        if (!action) continue;
        // Leaving is handled ahead of the switch, where a break would end only the switch and not
        // the loop.
        if (*action == TracebackAction::Leave) break;
        switch (*action) {
        case TracebackAction::ShowHelp: showHelp(console, HelpPageId::TracebackCommands); break;
        case TracebackAction::SetPosition: {
            // Starts out of range, so an entry that leaves it untouched keeps the position, as
            // does a number above 4095.
            uint16_t wanted = 0xFFFF;
            enterNumber(console, "New position? ", 10, wanted);
            if (wanted <= oldestTracePosition) position = wanted;
            break;
        }
        case TracebackAction::SearchBackward: searchTrace(view, position, true); break;
        case TracebackAction::SearchForward: searchTrace(view, position, false); break;
        default: movePosition(position, *action); break;
        }
    }
    // The PC has to be back before the code window is redrawn below, or the window would still
    // mark the traced address.
    m.cpu.pc = savedPc;
    console.closeWindow(window);
    drawCodeWindow(view);
}

}  // namespace tarno

/*
 * Carries out the commands that add, remove and clear breakpoints, as a dialogue on one line of
 * the message window. Adding and removing begin with a fresh line holding the current list, ask
 * for an address beside it, and then rewrite the list over the prompt. The table belongs to the
 * session, and whenever entries leave it the conditions attached to them are dropped as well.
 */
#include "shell/breakpoint_commands.h"

#include "console/prompts.h"
#include "shell/session.h"
#include "shell/watch_commands.h"

namespace tarno {
namespace {

// A new line, then the list: the line every breakpoint command starts with.
std::size_t newBreakpointLine(Session& session) {
    session.console.putString("\n", session.windows.messages);
    return listBreakpoints(session.console, session.windows.messages, session.breakpoints);
}

}  // namespace

std::size_t listBreakpoints(Console& console, WindowHandle messages, const BreakpointTable& table) {
    // The carriage return goes back to the start of the line, so the list overwrites what stood
    // there; whatever is left of a longer old text is cleared at the end.
    console.putString("\rBreakpoints: ", messages);
    const auto listed = activeBreakpoints(table);
    for (const uint16_t address : listed) console.printWindow(messages, "%04x ", address);
    console.clearToEndOfLine(messages);
    return listed.size();
}

CommandFinish setBreakpointCommand(Session& session) {
    // A full table is refused before the prompt, so no address is asked for that could not be
    // stored.
    if (newBreakpointLine(session) >= BreakpointTable::slots) {
        session.console.putString("All used!", session.windows.messages);
        return CommandFinish::Refresh;
    }
    // The PC is preset as the value that a bare Enter accepts.
    uint16_t address = session.machine->cpu.pc;
    if (enterNumber(session.console, "Add breakpoint at (CR=PC)? ", 16, address) == key::Esc) {
        return CommandFinish::Direct;
    }
    switch (addBreakpoint(session.breakpoints, address)) {
        case AddBreakpoint::Added:
            listBreakpoints(session.console, session.windows.messages, session.breakpoints);
            break;
        case AddBreakpoint::AlreadySet: session.console.putString("Already set!", session.windows.messages); break;
        case AddBreakpoint::Full: break;  // not reached: the count was below ten
    }
    return CommandFinish::Code;
}

CommandFinish removeBreakpointCommand(Session& session) {
    newBreakpointLine(session);
    uint16_t address = session.machine->cpu.pc;
    if (enterNumber(session.console, "Remove breakpoint at (CR=PC)? ", 16, address) == key::Esc) {
        return CommandFinish::Direct;
    }
    removeBreakpoint(session.breakpoints, address);
    // This has to follow the change to the table, because it works from the breakpoints that
    // remain.
    dropConditionsOfRemovedBreakpoints(session);
    listBreakpoints(session.console, session.windows.messages, session.breakpoints);
    return CommandFinish::Code;
}

CommandFinish killBreakpointsCommand(Session& session) {
    // The question comes first: without a yes, neither the table nor its conditions are touched.
    if (!confirm(session.console, "Kill all breakpoints")) return CommandFinish::Direct;
    clearBreakpoints(session.breakpoints);
    dropConditionsOfRemovedBreakpoints(session);
    newBreakpointLine(session);
    return CommandFinish::Code;
}

}  // namespace tarno

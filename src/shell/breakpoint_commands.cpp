/*
 * Lets the user list, add, remove and clear the session's breakpoints from the message window.
 * Adding and removing open a fresh line with the current list, ask for an address, change the
 * table and list it again; clearing asks for a yes first and lists afterwards. Escape at the
 * address prompt leaves the table alone and asks for no redraw, while an accepted or refused
 * address has the code window redrawn.
 */
#include "shell/breakpoint_commands.h"

#include "console/prompts.h"
#include "shell/session.h"
#include "views/address_prompt.h"
#include "shell/watch_commands.h"

namespace tarno {
namespace {

// A new line, then the list: the line every breakpoint command starts with.
std::size_t newBreakpointLine(Session& session) {
    session.console.putString("\n", session.windows.messages);
    return listBreakpoints(session.console, session.windows.messages, session.breakpoints);
}

// Why a breakpoint address was refused; for a variable, where to watch it instead.
void tellRefusal(Session& session, const AddressEntry& entry) {
    session.console.putString(entry.message + (entry.dataVariable ? ": W watches it" : ""), session.windows.messages);
}

// A name taken before a number is said on a line of its own.
void tellNote(Session& session, const std::string& note) {
    if (note.empty()) return;
    session.console.putString("\n" + note, session.windows.messages);
    session.console.clearToEndOfLine(session.windows.messages);
}

}  // namespace

std::size_t listBreakpoints(Console& console, WindowHandle messages, const BreakpointTable& table) {
    // The carriage return starts the line over, so a list shorter than the one shown before would
    // leave old characters behind without the clearing at the end.
    console.putString("\rBreakpoints: ", messages);
    const auto listed = activeBreakpoints(table);
    for (const uint16_t address : listed) console.printWindow(messages, "%04x ", address);
    console.clearToEndOfLine(messages);
    return listed.size();
}

CommandFinish setBreakpointCommand(Session& session) {
    // The count from the list just written doubles as the test for a full table, so the user is
    // not asked for an address that has no slot.
    if (newBreakpointLine(session) >= BreakpointTable::slots) {
        session.console.putString("All used!", session.windows.messages);
        return CommandFinish::Refresh;
    }
    ViewContext view = session.view();
    AddressEntry entry = enterAddress(view, "Add breakpoint at (CR=PC)? ", AddressUse::Code);
    if (entry.answer == AddressAnswer::Escaped) return CommandFinish::Direct;
    if (entry.answer == AddressAnswer::Unknown) {
        tellRefusal(session, entry);
        return CommandFinish::Code;
    }
    if (entry.answer == AddressAnswer::EnterAlone) entry.addresses = {session.machine->cpu.pc};
    // A C line with several addresses sets them all.
    bool added = false, full = false;
    for (const uint16_t address : entry.addresses) {
        switch (addBreakpoint(session.breakpoints, address)) {
            case AddBreakpoint::Added: added = true; break;
            case AddBreakpoint::AlreadySet: break;
            case AddBreakpoint::Full: full = true; break;
        }
    }
    // With one slot free and three new addresses, the first is added and the others find the table
    // full: the new list is shown, followed by " All used!". With nothing added, a full table
    // takes precedence over addresses already set in the message.
    if (added) {
        listBreakpoints(session.console, session.windows.messages, session.breakpoints);
        if (full) session.console.putString(" All used!", session.windows.messages);
    } else {
        session.console.putString(full ? "All used!" : "Already set!", session.windows.messages);
    }
    tellNote(session, entry.note);
    return CommandFinish::Code;
}

CommandFinish removeBreakpointCommand(Session& session) {
    newBreakpointLine(session);
    ViewContext view = session.view();
    AddressEntry entry = enterAddress(view, "Remove breakpoint at (CR=PC)? ", AddressUse::Code);
    if (entry.answer == AddressAnswer::Escaped) return CommandFinish::Direct;
    if (entry.answer == AddressAnswer::Unknown) {
        tellRefusal(session, entry);
        return CommandFinish::Code;
    }
    if (entry.answer == AddressAnswer::EnterAlone) entry.addresses = {session.machine->cpu.pc};
    for (const uint16_t address : entry.addresses) removeBreakpoint(session.breakpoints, address);
    // Comes after the whole loop, when the table no longer holds any of the removed addresses.
    dropConditionsOfRemovedBreakpoints(session);
    listBreakpoints(session.console, session.windows.messages, session.breakpoints);
    tellNote(session, entry.note);
    return CommandFinish::Code;
}

CommandFinish killBreakpointsCommand(Session& session) {
    // Anything but a yes returns before the table or the conditions are touched.
    if (!confirm(session.console, "Kill all breakpoints")) return CommandFinish::Direct;
    clearBreakpoints(session.breakpoints);
    dropConditionsOfRemovedBreakpoints(session);
    newBreakpointLine(session);
    return CommandFinish::Code;
}

}  // namespace tarno

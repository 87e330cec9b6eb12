#pragma once
#include <cstddef>

#include "console/console.h"
#include "cpu/breakpoint_table.h"
#include "shell/command_table.h"

namespace tarno {

// Rewrites the breakpoint line of the message window in place and gives the
// number of breakpoints listed. Text written next continues on that line.
std::size_t listBreakpoints(Console& console, WindowHandle messages, const BreakpointTable& table);

// B: asks for an address (Enter: the PC) and adds it.
CommandFinish setBreakpointCommand(Session& session);
// R: asks for an address (Enter: the PC) and removes it.
CommandFinish removeBreakpointCommand(Session& session);
// K: after a yes, clears the table.
CommandFinish killBreakpointsCommand(Session& session);

}  // namespace tarno

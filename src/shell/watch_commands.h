#pragma once
#include <cstddef>

#include "console/console.h"
#include "cpu/stop_conditions.h"
#include "shell/command_table.h"

namespace tarno {

// Rewrites the current line of the message window with the watchpoints,
// numbered from 1, and gives their number.
std::size_t listWatchpoints(Console& console, WindowHandle messages, const StopConditions& conditions);
// The same for the breakpoints that have a condition or a count.
std::size_t listConditions(Console& console, WindowHandle messages, const StopConditions& conditions);

// W: asks for a watchpoint (SPACE:ADDR[:r|w][TEST]) and adds it, or with
// -N removes the N-th, with -* all of them.
CommandFinish watchpointCommand(Session& session);
// O: asks for ADDR[:CONDITION][#N], sets a breakpoint there if there is none
// and gives it the condition and count (replacing those it had); -ADDR
// takes them off again, leaving the breakpoint plain.
CommandFinish conditionCommand(Session& session);

// After R and K: a breakpoint that is gone takes its condition with it.
void dropConditionsOfRemovedBreakpoints(Session& session);

}  // namespace tarno

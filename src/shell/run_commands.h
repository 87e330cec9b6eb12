#pragma once
#include <chrono>

#include "cpu/cycle.h"
#include "shell/command_table.h"

namespace tarno {

// G: asks for a count (Enter: without limit) and runs at full speed.
CommandFinish goCommand(Session& session);
// A: asks for a count (Enter: without limit) and steps with the windows
// redrawn after each instruction.
CommandFinish animateCommand(Session& session);
// Space: one instruction.
CommandFinish stepCommand(Session& session);
// V: a menu of the interrupt sources; the chosen one is entered.
CommandFinish vectorCommand(Session& session);

// The end of G's line: ", Stopped at 0123 after 40 instructions in 0.012
// ms" (on the next line when the rest has no room), the watchpoint hit, the
// timed figures and the keys the program never took.
void reportRunStop(Session& session, const RunResult& run, std::chrono::duration<double> elapsed);

// "Watchpoint internal:30:w: 0123 wrote 05 (was 3F)" on a line of its own in
// the message window, when a watchpoint ended the last run or step.
void reportWatchHit(Session& session);

// After a run untimed, once for each program loaded: the line of
// untimed_notice.h when the program has started a timer or enabled an
// interrupt, which untimed never run.
void reportUntimedNotice(Session& session);

}  // namespace tarno

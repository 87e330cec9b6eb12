#include "shell/step_commands.h"

#include <chrono>
#include <string>

#include "shell/run_commands.h"
#include "shell/run_control.h"
#include "shell/run_figures.h"
#include "shell/session.h"
#include "shell/step_ends.h"
#include "views/code_window.h"

namespace tarno {
namespace {

// A step that ends where it was asked to is as quiet as Space; one that a
// breakpoint, a watchpoint, A5 or Esc ended first says so, and how far it
// went. A long one is told as a run (RunAnnouncement).
CommandFinish runStep(Session& session, const StepEnd& end) {
    RunControlState& control = session.runControl;
    control.interruptEntered.reset();
    control.announcement = {true, false, session.machine->cpu.pc};
    const auto started = std::chrono::steady_clock::now();
    const SteppedRun stepped = runUntil(session, end);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    control.announcement.pending = false;
    // A step that was shown as a run ends as G's does.
    if (control.announcement.made) {
        reportRunStop(session, stepped.run, elapsed);
        return CommandFinish::Refresh;
    }
    ViewContext view = session.view();
    followPc(view);
    if (!stepped.reachedEnd) {
        session.console.printWindow(session.windows.messages, "\nStopped at %04x ", session.machine->cpu.pc);
        session.console.putString("after " + executedText(stepped.run.executed) + " in " + elapsedText(elapsed),
                                  session.windows.messages);
        if (stepped.run.stop == RunStop::Watchpoint) reportWatchHit(session);
        reportUntimedNotice(session);
    }
    reportKeysNotTaken(session);
    return CommandFinish::Refresh;
}

}  // namespace

CommandFinish stepOverCommand(Session& session) {
    const Machine& m = *session.machine;
    // Asked first because the instruction at a vector may itself be a call, and the whole routine
    // is to be run, not just that call.
    std::optional<CallReturn> back = interruptAtPc(m, session.runControl.interruptEntered);
    if (!back) back = callAtPc(m);
    if (!back) return stepCommand(session);
    // A three-byte LCALL at 0100h made with SP 07h ends the step at 0103h with SP 07h again.
    return runStep(session, returnedTo(*back));
}

// With SP 09h now, a RET that leaves 07h ends the step.
CommandFinish stepOutCommand(Session& session) { return runStep(session, returnedBelow(session.machine->cpu.sp)); }

CommandFinish stepLineCommand(Session& session) {
    if (!session.symbols || session.symbols->cLines.empty()) return stepCommand(session);
    const Machine& m = *session.machine;
    const ProgramSymbols& symbols = *session.symbols;
    const CodeLabel* function = functionContaining(symbols, m.cpu.pc);
    const bool intoInterrupts =
        interruptAtPc(m, session.runControl.interruptEntered) || (function && function->isInterrupt);
    // The end test keeps a reference to the symbols, so they must stay loaded throughout the run.
    return runStep(session, reachedNextLine(symbols, m.cpu.pc, m.cpu.sp, intoInterrupts));
}

}  // namespace tarno

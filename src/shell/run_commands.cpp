#include "shell/run_commands.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "console/prompts.h"
#include "console/screen_area.h"
#include "cpu/untimed_notice.h"
#include "shell/animation_pace.h"
#include "shell/run_control.h"
#include "shell/run_figures.h"
#include "shell/session.h"
#include "views/code_window.h"
#include "views/register_windows.h"

namespace tarno {
namespace {

using Clock = std::chrono::steady_clock;

// The stop text, then how far the run went: on the same line when the rest
// of it has room, on the next one otherwise.
void stopReport(Session& session, const std::string& figures) {
    Console& console = session.console;
    const WindowHandle messages = session.windows.messages;
    console.cursorOff();
    ViewContext view = session.view();
    followPc(view);
    console.printWindow(messages, ", Stopped at %04x", session.machine->cpu.pc);
    const WindowRecord& line = console.record(messages);
    const bool fits = line.cursorX + 1 + static_cast<int>(figures.size()) <= line.width;
    const std::string_view separator = line.cursorX == 0 ? "" : fits ? " " : "\n";
    console.putString(std::string(separator) + figures, messages);
}

// In timed mode the machine cycles and the simulated time so far, on a line of their own.
void timedReport(Session& session) {
    if (!session.machine->timed.on) return;
    std::string line(1, '\n');
    line += timedFiguresText(session.machine->timed);
    session.console.putString(line, session.windows.messages);
}

// The pace stands in the message window's top border while an animation
// runs, in the colours of a window title; the border comes back at the end.
class PaceTitle {
public:
    PaceTitle(Console& console, WindowHandle window) : console_(console), window_(window) {
        const WindowRecord& w = console.record(window);
        border_ = {w.outerLeft, w.outerTop, w.outerWidth, 1};
        saved_ = saveArea(console.screen(), border_);
    }
    ~PaceTitle() { restoreArea(console_.screen(), border_, saved_); }
    PaceTitle(const PaceTitle&) = delete;
    PaceTitle& operator=(const PaceTitle&) = delete;

    void show(int pace) {
        restoreArea(console_.screen(), border_, saved_);
        if (console_.activeWindow() != window_) return;
        // A title moves the window's output position; the program's serial
        // output and the stop text go on from where they were.
        WindowRecord& w = console_.record(window_);
        const int x = w.cursorX, y = w.cursorY;
        drawWindowTitle(console_, paceText(pace));
        w.cursorX = x;
        w.cursorY = y;
    }

private:
    Console& console_;
    WindowHandle window_;
    ScreenRect border_;
    std::vector<Cell> saved_;
};

// When each step of an animation may begin. A step that took longer than
// its interval moves the beat on rather than making later steps hurry.
class StepBeat {
public:
    Clock::time_point next(int pace) const { return due_ + stepInterval(pace); }
    void advance(int pace) {
        due_ = next(pace);
        const Clock::time_point now = Clock::now();
        if (now - due_ > stepInterval(pace)) due_ = now;
    }

private:
    Clock::time_point due_ = Clock::now();
};

int millisecondsUntil(Clock::time_point when) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now()).count();
    return static_cast<int>(std::max<decltype(left)>(left, 0));
}

// A digit key sets the pace at once.
void choosePace(KeyCode k, int& pace, PaceTitle& title) {
    const auto chosen = paceOfKey(k);
    if (!chosen || *chosen == pace) return;
    pace = *chosen;
    title.show(pace);
}

enum class AfterWait { Step, End };

// Waits out the pace after a step, taking the keys that come meanwhile: Esc
// ends the animation at once, a digit changes the pace, the rest are dropped
// (they do not reach the serial port). Without a pause one key is looked at.
AfterWait waitForNextStep(Console& console, int& pace, const StepBeat& beat, PaceTitle& title) {
    for (;;) {
        if (!console.waitForKey(millisecondsUntil(beat.next(pace)))) return AfterWait::Step;
        const KeyCode k = console.testKey();
        if (k == key::Esc) return AfterWait::End;
        choosePace(k, pace, title);
        if (Clock::now() >= beat.next(pace)) return AfterWait::Step;
    }
}

// Keys typed during the last step belong to the animation as well: they must
// not run as commands after it.
void dropTypedKeys(Console& console, int& pace, PaceTitle& title) {
    while (console.waitForKey(0)) choosePace(console.testKey(), pace, title);
}

// Steps until the count, a breakpoint or Esc; gives the instructions executed.
uint64_t animate(Session& session, uint16_t count, bool counted) {
    Console& console = session.console;
    Machine& m = *session.machine;
    int& pace = session.runControl.animationPace;
    PaceTitle title(console, session.windows.messages);
    title.show(pace);
    ViewContext view = session.view();
    StepBeat beat;
    uint64_t executed = 0;
    while (count != 0) {
        if (counted) --count;
        if (stepOnceWatched(session) == StepOutcome::Executed) ++executed;
        // The run's stop tests, without the self-loop stop: an animation
        // shows the jump to itself going round. A breakpoint or a
        // watchpoint stops before the windows follow; the count after.
        RunStop stop = RunStop::UserStop;
        const bool atBreakpoint = isBreakpoint(session.breakpoints, m.cpu.pc) &&
                                  breakpointStops(session.stopConditions, m, m.cpu.pc);
        stopAfterInstruction({count == 0, atBreakpoint, false, session.runControl.watchHit.has_value()}, stop);
        if (stop == RunStop::Breakpoint || stop == RunStop::Watchpoint) break;
        followPc(view);
        drawRegisterWindows(view);
        if (stop == RunStop::Count) break;
        if (waitForNextStep(console, pace, beat, title) == AfterWait::End) return executed;
        beat.advance(pace);
    }
    dropTypedKeys(console, pace, title);
    return executed;
}

}  // namespace

void reportWatchHit(Session& session) {
    const std::optional<WatchHit>& hit = session.runControl.watchHit;
    if (!hit || hit->watchpoint >= session.stopConditions.watchpoints.size()) return;
    const Watchpoint& watch = session.stopConditions.watchpoints[hit->watchpoint];
    std::string line = "\n";
    line += watchHitText(watch, hit->access);
    session.console.putString(line, session.windows.messages);
}

void reportUntimedNotice(Session& session) {
    bool& told = session.runControl.untimedNoticeTold;
    if (told) return;
    const std::string notice = untimedNotice(*session.machine, "/Timed");
    if (notice.empty()) return;
    told = true;
    session.console.putString("\n" + notice, session.windows.messages);
}

void reportRunStop(Session& session, const RunResult& run, std::chrono::duration<double> elapsed) {
    session.runControl.announcement = {};
    stopReport(session, "after " + executedText(run.executed) + " in " + elapsedText(elapsed));
    if (run.stop == RunStop::Watchpoint) reportWatchHit(session);
    timedReport(session);
    reportUntimedNotice(session);
    reportKeysNotTaken(session);
}

CommandFinish goCommand(Session& session) {
    Console& console = session.console;
    uint16_t count = 0;
    const int answer = enterNumber(console, "Execute how many instructions (CR=Non-stop)? ", 10, count);
    if (answer == key::Esc) return CommandFinish::Refresh;
    announceRunNow(session);
    RunResult run{RunStop::Count, 0};
    const auto started = Clock::now();
    if (answer == key::Enter) {
        run = runProgram(session, 0);
    } else if (count != 0) {
        run = runProgram(session, count);
    }
    reportRunStop(session, run, Clock::now() - started);
    return CommandFinish::Refresh;
}

CommandFinish animateCommand(Session& session) {
    Console& console = session.console;
    uint16_t count = 65535;
    const int answer = enterNumber(console, "Animate how many instructions (CR=Non-stop)? ", 10, count);
    if (answer == key::Esc) return CommandFinish::Direct;
    console.printWindow(session.windows.messages, "\nAnimating at %04x", session.machine->cpu.pc);
    session.runControl.watchHit.reset();
    const uint64_t executed = animate(session, count, answer == numberAccepted);
    stopReport(session, "after " + executedText(executed));
    reportWatchHit(session);
    timedReport(session);
    reportUntimedNotice(session);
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

/*
 * Moves the machine backwards through the session's run history: by one instruction, to an earlier
 * breakpoint or watchpoint, or to the instruction that last wrote a byte. Each of these first
 * checks that going back is possible, then syncs the history with the machine as it stands, and
 * only then searches or moves. Steps and runs are bracketed by the before and after calls, which
 * keep the history in line with the machine and the port counters. The long searches report
 * through a progress line and can be ended with Esc.
 */
#include "shell/history_commands.h"

#include "console/format.h"
#include "cpu/watched_run.h"
#include "shell/search_progress.h"
#include "shell/session.h"
#include "views/code_window.h"

namespace tarno {
namespace {

std::string instructionsText(uint64_t n) { return std::to_string(n) + (n == 1 ? " instruction" : " instructions"); }

void tell(Session& session, const std::string& text) {
    // The text goes through "%s" so that a percent sign in it is not read as a format.
    session.console.printWindow(session.windows.messages, "\n%s", text.c_str());
}

// Ready to go back: the refusal told when there is one.
bool readyToGoBack(Session& session) {
    if (const auto refusal = stepBackRefusal(session)) {
        tell(session, std::string(*refusal));
        return false;
    }
    // Changes made by hand since the last run must be known to the history before the machine is
    // moved away from them.
    historyBeforeRun(session);
    return true;
}

}  // namespace

std::optional<std::string_view> stepBackRefusal(const Session& session) {
    if (session.machine->hardwareEmulation) {
        return "Cannot step back: hardware emulation is on";
    }
    if (session.serialPort.physicalSerial) {
        return "Cannot step back: the serial port is a PC port";
    }
    return std::nullopt;
}

PortCounterRefs portCounters(Session& session) {
    // The keys queued for the timed receiver go back and forth with the machine.
    return PortCounterRefs{session.serialPort.written, session.runControl.keysDelivered, &session.serialPort.timedKeys};
}

bool historyRecording(const Session& session) { return session.history.recording(); }

void historyBeforeRun(Session& session) {
    if (stepBackRefusal(session)) {
        // Old entries are dropped, not kept for later: the coming run goes unrecorded, so they
        // would no longer lead up to the machine's present state.
        session.history.clear();
        return;
    }
    session.history.sync(*session.machine, portCounters(session).get());
}

void historyAfterRun(Session& session, bool unrecordedChange) {
    if (stepBackRefusal(session)) {
        session.history.clear();
        return;
    }
    session.history.settle(*session.machine, portCounters(session).get(), unrecordedChange);
}

CommandFinish stepBackCommand(Session& session) {
    if (!readyToGoBack(session)) return CommandFinish::Direct;
    RunHistory& history = session.history;
    // Besides giving the message, this keeps the unsigned now() - 1 below from wrapping at zero or
    // reaching before the oldest state held.
    if (history.now() <= history.oldest()) {
        tell(session, "No earlier instruction: the history starts here");
        return CommandFinish::Direct;
    }
    history.moveTo(*session.machine, portCounters(session), history.now() - 1);
    ViewContext view = session.view();
    followPc(view);
    return CommandFinish::Refresh;
}

CommandFinish backToBreakpointCommand(Session& session) {
    if (!readyToGoBack(session)) return CommandFinish::Direct;
    RunHistory& history = session.history;
    if (history.now() <= history.oldest()) {
        tell(session, "No earlier instruction: the history starts here");
        return CommandFinish::Direct;
    }
    const uint64_t from = history.now();
    // Watchpoints and conditions stop the search as they stop a run; their
    // hit counts are those of a copy, so that going back leaves them as they are.
    StopConditions conditions = session.stopConditions;
    std::optional<WatchHit> hit;
    PieceRun watched;
    // Without conditions the function stays empty and the search has only the breakpoints to stop
    // at. The lambda holds references to the local copy and to hit, so it must not outlive this
    // call.
    if (!conditions.empty()) {
        watched = [&](Machine& m, const RunLimits& piece) { return runWatched(m, piece, conditions, hit); };
    }
    SearchProgressLine progress(session, session.searchTiming);
    uint64_t ranAgain = 0;
    const auto found = history.backToBreakpoint(
        *session.machine, portCounters(session), activeBreakpoints(session.breakpoints), watched,
        [&](uint64_t n) {
            // Keeps the latest count for the Esc message; the value returned by the progress line
            // goes back to the search.
            ranAgain = n;
            return progress.report(n);
        });
    // The search has moved now(), which is why the starting count was saved: from 500 to 380 reads
    // "120 instructions back".
    const std::string back = instructionsText(from - history.now()) + " back";
    if (found == RunStop::UserStop) {
        progress.tell("Search back ended by Esc after " + instructionsText(ranAgain) + ": nothing changed");
        return CommandFinish::Direct;
    }
    if (found == RunStop::Watchpoint) {
        progress.tell(format("Back at the watchpoint hit at %04x, ", session.machine->cpu.pc) + back);
    } else if (found) {
        progress.tell(format("Back at the breakpoint at %04x, ", session.machine->cpu.pc) + back);
    } else {
        progress.tell("No breakpoint in the history: back at its start, " + back);
    }
    ViewContext view = session.view();
    followPc(view);
    return CommandFinish::Refresh;
}

// A refusal is only returned, not written to the message window; every other answer is both shown
// on the progress line and returned. The machine moves only when an instruction is found, and the
// views are left for the caller to bring up to date.
std::string lastWriterAnswer(Session& session, MemorySpace space, uint16_t address) {
    if (const auto refusal = stepBackRefusal(session)) return std::string(*refusal);
    historyBeforeRun(session);
    RunHistory& history = session.history;
    const uint64_t from = history.now();
    SearchProgressLine progress(session, session.searchTiming);
    const LastWrite last = history.lastWriter(*session.machine, portCounters(session), space, address,
                                              lastWriterReach, [&](uint64_t n) { return progress.report(n); });
    std::string answer;
    switch (last.kind) {
    case LastWrite::Kind::Instruction:
        // The count is the number of instructions run before the write. With 120 run and a count
        // of 100, the machine goes back to 100 and the answer says "20 instructions ago", measured
        // from the saved count because now() has changed.
        history.moveTo(*session.machine, portCounters(session), last.count);
        answer = format("%04x wrote %04x, ", last.pc, address) + instructionsText(from - last.count) + " ago";
        break;
    case LastWrite::Kind::ByHand:
        answer = format("%04x was changed by hand ", address);
        // Equal counts mean no instruction has run since the change, so "0 instructions ago" is
        // replaced by words: before the first instruction when the count is 0, otherwise after the
        // last.
        if (from != last.count) {
            answer += instructionsText(from - last.count) + " ago";
        } else {
            answer += last.count == 0 ? "before the first instruction" : "after the last instruction";
        }
        break;
    case LastWrite::Kind::NotFound:
        // A search that covered some instructions names how many. With none covered, the saved
        // count tells a machine that has run nothing from one whose earlier instructions are not
        // in the history.
        if (last.searched != 0) {
            answer = format("No instruction wrote %04x in the last ", address) + instructionsText(last.searched);
        } else if (from == 0) {
            answer = format("No instruction wrote %04x: none has run yet", address);
        } else {
            answer = format("No instruction wrote %04x: the history holds none before now", address);
        }
        break;
    case LastWrite::Kind::Ended:
        answer = format("Who wrote %04x: search ended by Esc after ", address) + instructionsText(last.searched);
        break;
    }
    progress.tell(answer);
    return answer;
}

}  // namespace tarno

#include "shell/run_control.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "console/prompts.h"
#include "cpu/addressing.h"
#include "cpu/cycle.h"
#include "cpu/timed_engine.h"
#include "cpu/watched_run.h"
#include "io/serial_port.h"
#include "shell/history_commands.h"
#include "shell/key_watcher.h"
#include "shell/session.h"

namespace tarno {
namespace {

void openZoomWindow(Session& session) {
    RunControlState& run = session.runControl;
    run.zoomWindow = session.console.openWindow(0, 0, screenColumns, screenRows,
                                                (*session.styles)[WindowRole::Messages]);
    run.zoomWindowOpen = true;
}

void closeZoomWindow(Session& session) {
    RunControlState& run = session.runControl;
    session.console.closeWindow(run.zoomWindow);
    run.zoomWindow = WindowHandle{};
    run.zoomWindowOpen = false;
}

// beginRun and endRun reach run control through these.
void connectRunHooks(Session& session) {
    RunHooks& hooks = session.machine->hooks;
    hooks.onBeginRun = [&session] { session.runControl.zoomWindowOpen = false; };
    hooks.onEndRun = [&session] {
        if (session.runControl.zoomWindowOpen) closeZoomWindow(session);
    };
    hooks.keyboardPoll = [&session] { return keyboardPoll(session); };
}

// A key to the program's serial receiver, as typed.
void deliverKey(Session& session, uint8_t code) {
    // In timed mode the receiver takes it at the line's rate.
    SerialPort& port = session.serialPort;
    if (session.machine->timed.on && !port.physicalSerial) {
        // A key the full queue has no room for never reached the program.
        if (port.timedKeys.size() >= SerialPort::timedKeyLimit) {
            ++session.runControl.keysOverflowed;
            return;
        }
        port.timedKeys.push_back(code);
    } else {
        serialReceive(session.machine->sfr, code);
    }
    session.runControl.keyDelivered = std::chrono::steady_clock::now();
    ++session.runControl.keysDelivered;
    // The run stops to record it at its instruction count, and goes on.
    if (historyRecording(session)) session.history.inputArrived(code);
}

// Everything that came in or went out through the serial port: no two looks
// for input with something in between can then seem alike.
uint64_t serialTraffic(const Session& session) {
    const SerialPort& port = session.serialPort;
    return port.written + port.physical.received() + session.runControl.keysDelivered;
}

// A look for input that found none, in a run that may sleep.
void lookedForInput(Session& session) {
    RunControlState& run = session.runControl;
    // A key already queued comes at the next poll, and one the record holds
    // at its instruction: a run made again never waits for the keys it replays.
    if (!run.runKeys.empty() || session.history.replaying()) return;
    Machine& m = *session.machine;
    if (run.inputEnd.lookedInVain(m, serialTraffic(session))) {
        run.waitAsleep = true;
        m.keyRequest.store(true, std::memory_order_relaxed);
    }
}

void takeKeysFromTheTerminal(Session& session) {
    RunControlState& run = session.runControl;
    std::vector<KeyCode> keys;
    // A bounded share each poll: a flood of keys does not hold the run up.
    constexpr std::size_t perPoll = 4096;
    session.console.takeWaitingKeys(keys, perPoll);
    for (const KeyCode k : keys) {
        if (run.runKeys.size() < runKeyLimit || k == key::Esc) {
            run.runKeys.push_back(k);
        } else {
            ++run.keysOverflowed;
        }
    }
}

// The answer for one key taken from the keyboard during a run.
bool serveKey(Session& session, uint8_t code) {
    const bool physical = session.serialPort.physicalSerial;
    if (code == 0x1B) {
        if (physical) return false;
        switch (runMenu(session)) {
            case RunMenuAnswer::Continue: return true;
            case RunMenuAnswer::SendEscape: deliverKey(session, 0x1B); return true;
            case RunMenuAnswer::EndSimulation: return false;
        }
    }
    if (!physical) deliverKey(session, code);
    return true;
}

bool keyWaitsForTheProgram(const Session& session) {
    const Machine& m = *session.machine;
    return !session.serialPort.physicalSerial && (m.sfr.at(sfr::SCON) & sfr::RI) != 0 &&
           std::chrono::steady_clock::now() - session.runControl.keyDelivered < keyTakeWait;
}

// The run, through the history when it records: the full-speed loop, or the
// watched one when there are watchpoints or conditions.
RunResult recordedRun(Session& session, const RunLimits& limits) {
    Machine& m = *session.machine;
    StopConditions& conditions = session.stopConditions;
    std::optional<WatchHit>& hit = session.runControl.watchHit;
    if (!historyRecording(session)) {
        return conditions.empty() ? runInstructions(m, limits) : runWatched(m, limits, conditions, hit);
    }
    if (conditions.empty()) return session.history.run(m, portCounters(session), limits);
    return session.history.run(m, portCounters(session), limits, [&](Machine& machine, const RunLimits& piece) {
        return runWatched(machine, piece, conditions, hit);
    });
}

}  // namespace

namespace {

// One instruction between beginRun and endRun, the history told of it.
template <typename Step>
StepOutcome recordedStep(Session& session, Step&& step) {
    Machine& m = *session.machine;
    connectRunHooks(session);
    historyBeforeRun(session);
    beginRun(m);
    const StepOutcome outcome = step(m);
    endRun(m);
    if (historyRecording(session)) {
        session.history.stepped(m, portCounters(session), outcome == StepOutcome::Executed ? 1 : 0);
    }
    historyAfterRun(session, outcome == StepOutcome::UndefinedOpcode);
    return outcome;
}

}  // namespace

StepOutcome stepOnce(Session& session) {
    return recordedStep(session, [](Machine& m) { return stepInstruction(m); });
}

StepOutcome stepOnceWatched(Session& session) {
    session.runControl.watchHit.reset();
    if (session.stopConditions.watchpoints.empty()) return stepOnce(session);
    return recordedStep(session, [&](Machine& m) {
        return stepWatched(m, session.stopConditions, session.runControl.watchHit);
    });
}

namespace {

// Whether the keys typed before a run began are the program's (G) or stay
// for the commands after it (a step: S S S typed quickly are three steps).
enum class KeysTypedAhead { ToTheProgram, ToTheCommands };

// A run of the G command's kind, the loop given: keys to the program, Esc to
// the run menu, the sleep of a program that can only wait for input.
template <typename Loop>
RunResult runWithKeys(Session& session, uint16_t count, KeysTypedAhead typedAhead, Loop&& loop) {
    Machine& m = *session.machine;
    Console& console = session.console;
    RunControlState& run = session.runControl;
    connectRunHooks(session);
    RunResult result{};
    uint64_t deliveredBefore = 0;
    run.runKeys.clear();
    run.keysOverflowed = 0;
    run.waitAsleep = false;
    // Only a run without limit may sleep, and only while nothing outside the
    // simulation can change the machine: the hardware link's peripherals
    // run on their own time.
    if (count == 0 && !m.hardwareEmulation) {
        run.inputEnd = InputEndWatch{};
        session.serialPort.foundNoInput = [&session] { lookedForInput(session); };
    }
    historyBeforeRun(session);
    // Keys typed ahead of a step are the commands after it: taken out of the
    // watcher's sight for the run and put back after it. An Esc among them
    // is served as in G, ending the step.
    std::vector<KeyCode> heldKeys;
    bool serveTypedAhead = typedAhead == KeysTypedAhead::ToTheProgram;
    if (!serveTypedAhead) {
        console.takeWaitingKeys(heldKeys, runKeyLimit);
        if (std::ranges::find(heldKeys, KeyCode{key::Esc}) != heldKeys.end()) {
            console.putBackKeys(heldKeys);
            heldKeys.clear();
            serveTypedAhead = true;
        }
    }
    {
        run.watched.keysWaiting.store(false, std::memory_order_relaxed);
        deliveredBefore = run.keysDelivered;
        const KeyWatcher watcher(console.keyNoticeFd(), m.keyRequest, run.watched, console.resizeNoticeFd());
        beginRun(m);
        // Keys typed ahead of the run were read from the terminal already and
        // would give the watcher no notice.
        if (serveTypedAhead && console.waitForKey(0)) m.keyRequest.store(true, std::memory_order_relaxed);
        const RunLimits limits{count, activeBreakpoints(session.breakpoints), false};
        result = loop(m, limits);
    }
    session.serialPort.foundNoInput = nullptr;
    // Keys that came during the run were the program's: none of them may
    // reach the command loop as a command.
    // A step that took no key from the terminal leaves those typed ahead of it.
    const bool keysTaken = !run.runKeys.empty() || run.keysOverflowed != 0 || run.keysDelivered != deliveredBefore;
    const bool dropWaiting = typedAhead == KeysTypedAhead::ToTheProgram || keysTaken;
    run.keysNotTaken = run.runKeys.size() + run.keysOverflowed + (dropWaiting ? console.dropWaitingKeys() : 0) +
                       session.serialPort.timedKeys.size();
    run.runKeys.clear();
    // Keys the timed receiver had not taken go with the run: made again, the
    // record would still give them, so the history keeps the state without them.
    const bool timedKeysDropped = !session.serialPort.timedKeys.empty();
    session.serialPort.timedKeys.clear();
    console.putBackKeys(heldKeys);
    endRun(m);
    historyAfterRun(session, result.stop == RunStop::UndefinedOpcode || timedKeysDropped);
    return result;
}

}  // namespace

RunResult runProgram(Session& session, uint16_t count) {
    RunControlState& run = session.runControl;
    run.watchHit.reset();
    return runWithKeys(session, count, KeysTypedAhead::ToTheProgram,
                       [&](Machine&, const RunLimits& limits) { return recordedRun(session, limits); });
}

SteppedRun runUntil(Session& session, const StepEnd& end) {
    bool reached = false;
    uint64_t stepped = 0;  // across the history's pieces
    StopConditions& conditions = session.stopConditions;
    std::optional<WatchHit>& hit = session.runControl.watchHit;
    hit.reset();
    // In pieces, the history's limits say where the count stands among the stops.
    const auto steps = [&](Machine& m, const RunLimits& limits) {
        const StepObserver observe = [&](uint16_t start, const std::array<uint8_t, 3>& bytes) {
            if (++stepped == longStepInstructions) announceRun(session);
            if (reached || !end(m, start, bytes[0])) return;
            // Ended before the next instruction, where a failed device ends a run.
            reached = true;
            m.endRunRequest = true;
            m.keyRequest.store(true, std::memory_order_relaxed);
        };
        // Only the watched run sees watchpoints and the breakpoints' conditions.
        if (conditions.empty()) return runStepped(m, limits, observe);
        return runWatched(m, limits, conditions, hit, observe);
    };
    // Through the history when it records, so that stepping back can undo the step.
    const RunResult run = runWithKeys(session, 0, KeysTypedAhead::ToTheCommands, [&](Machine& m, const RunLimits& limits) {
        if (!historyRecording(session)) return steps(m, limits);
        return session.history.run(m, portCounters(session), limits,
                                   [&](Machine& machine, const RunLimits& piece) { return steps(machine, piece); });
    });
    return {run, reached};
}

bool keyboardPoll(Session& session) {
    Console& console = session.console;
    RunControlState& run = session.runControl;
    WatchedRun& watched = run.watched;
    // Whatever brought the run here, a step that is still going is long.
    announceRun(session);
    watched.outputWaiting.store(false, std::memory_order_relaxed);
    watched.keysWaiting.store(false, std::memory_order_relaxed);
    // Taking keys shows the screen first, serial output included.
    takeKeysFromTheTerminal(session);
    if (run.waitAsleep) {
        run.waitAsleep = false;
        // The program goes round a loop that only input can leave: the same
        // states would come again and again until it does.
        if (run.runKeys.empty() && console.waitForInput(session.serialPort.inputDescriptor())) {
            takeKeysFromTheTerminal(session);
        }
    }
    bool goOn = true;
    std::deque<KeyCode>& keys = run.runKeys;
    if (const auto esc = std::find(keys.begin(), keys.end(), key::Esc); esc != keys.end()) {
        // Esc goes ahead of the keys before it, which stay for the program;
        // those after it are for the run menu first.
        const std::vector<KeyCode> after(esc + 1, keys.end());
        keys.erase(esc, keys.end());
        console.putBackKeys(after);
        goOn = serveKey(session, 0x1B);
    } else if (!keys.empty() && !keyWaitsForTheProgram(session)) {
        const KeyCode k = keys.front();
        keys.pop_front();
        goOn = serveKey(session, rawCharacterCode(k));
    }
    // The watcher gives the next waiting key its own notice; keys the menu
    // left over have none of their own.
    if (goOn && (!keys.empty() || console.keysPending())) watched.keysWaiting.store(true, std::memory_order_relaxed);
    // A key given to the program ends the history's piece of the run, which
    // records it at its count and goes on.
    return goOn && !session.history.inputWaiting();
}

void reportKeysNotTaken(Session& session) {
    const std::size_t n = std::exchange(session.runControl.keysNotTaken, 0);
    if (n == 0) return;
    session.console.printWindow(session.windows.messages,
                                n == 1 ? "\n%u key typed during the run was not taken by the program"
                                       : "\n%u keys typed during the run were not taken by the program",
                                static_cast<unsigned>(n));
}

RunMenuAnswer runMenu(Session& session) {
    RunControlState& run = session.runControl;
    Console& console = session.console;
    if (menuSelect(console, 32, 9, promptStyle, runMenuItems, run.runMenuChoice) != 0) {
        return RunMenuAnswer::Continue;
    }
    switch (run.runMenuChoice) {
        case 0: return RunMenuAnswer::EndSimulation;
        case 1: return RunMenuAnswer::SendEscape;
        default: break;
    }
    if (run.zoomWindowOpen) {
        closeZoomWindow(session);
    } else {
        openZoomWindow(session);
    }
    console.updateCursor();
    return RunMenuAnswer::Continue;
}

void announceRun(Session& session) {
    RunAnnouncement& announcement = session.runControl.announcement;
    if (!announcement.pending) return;
    announcement.pending = false;
    announcement.made = true;
    Console& console = session.console;
    console.printWindow(session.windows.messages, "\nExecuting at %04x", announcement.pc);
    if (!session.serialPort.physicalSerial) {
        // The program's serial output appears at this cursor.
        console.cursorLine();
        console.updateCursor();
    }
    session.runControl.watched.outputWaiting.store(true, std::memory_order_relaxed);
}

void announceRunNow(Session& session) {
    session.runControl.announcement = {true, false, session.machine->cpu.pc};
    announceRun(session);
}

void vectorToInterrupt(Session& session, const InterruptRequest& source) {
    Machine& m = *session.machine;
    session.runControl.interruptEntered = InterruptEntry{source.vector, {m.cpu.pc, m.cpu.sp}};
    pushWord(m, m.cpu.pc);
    m.cpu.pc = source.vector;
    if (!source.clearedWhenTaken) setBit(m, flagBitAddress(source));
    // The processor's own call would also mark the interrupt in progress, which RETI ends.
    if (m.timed.on) markInterruptInProgress(m, source.vector);
}

}  // namespace tarno

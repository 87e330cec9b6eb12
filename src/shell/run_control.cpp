#include "shell/run_control.h"

#include "cpu/addressing.h"
#include "cpu/cycle.h"
#include "io/serial_port.h"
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
    serialReceive(session.machine->sfr, code);
    session.runControl.keyDelivered = std::chrono::steady_clock::now();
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

}  // namespace

StepOutcome stepOnce(Session& session) {
    Machine& m = *session.machine;
    connectRunHooks(session);
    beginRun(m);
    const StepOutcome outcome = stepInstruction(m);
    endRun(m);
    return outcome;
}

RunResult runProgram(Session& session, uint16_t count) {
    Machine& m = *session.machine;
    Console& console = session.console;
    connectRunHooks(session);
    RunResult result{};
    {
        session.runControl.watched.keysWaiting.store(false, std::memory_order_relaxed);
        const KeyWatcher watcher(console.keyNoticeFd(), m.keyRequest, session.runControl.watched);
        beginRun(m);
        // Keys typed ahead of the run were read from the terminal already and
        // would give the watcher no notice.
        if (console.waitForKey(0)) m.keyRequest.store(true, std::memory_order_relaxed);
        const RunLimits limits{count, activeBreakpoints(session.breakpoints), false};
        result = runInstructions(m, limits);
    }
    endRun(m);
    return result;
}

bool keyboardPoll(Session& session) {
    Console& console = session.console;
    WatchedRun& watched = session.runControl.watched;
    watched.outputWaiting.store(false, std::memory_order_relaxed);
    watched.keysWaiting.store(false, std::memory_order_relaxed);
    // Taking a key, or looking for one, shows the screen first, serial output included.
    if (keyWaitsForTheProgram(session)) {
        // The watcher gives a waiting key another notice shortly.
        if (console.waitForKey(0)) watched.keysWaiting.store(true, std::memory_order_relaxed);
        return true;
    }
    const KeyCode k = console.testKey();
    if (k == key::None) return true;
    const bool goOn = serveKey(session, rawCharacterCode(k));
    // One notice may stand for several keys (a paste, or keys typed during
    // the run menu); the watcher gives the next one its own notice.
    if (goOn && console.waitForKey(0)) watched.keysWaiting.store(true, std::memory_order_relaxed);
    return goOn;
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

void vectorToInterrupt(Session& session, const InterruptSource& source) {
    Machine& m = *session.machine;
    pushWord(m, m.cpu.pc);
    m.cpu.pc = source.vector;
    if (source.hasFlag) setBit(m, source.flagBit);
}

}  // namespace tarno

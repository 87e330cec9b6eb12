#include "shell/run_control.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "console/prompts.h"
#include "cpu/addressing.h"
#include "cpu/cycle.h"
#include "cpu/timed_engine.h"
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
    // In timed mode the receiver takes it at the line's rate.
    SerialPort& port = session.serialPort;
    if (session.machine->timed.on && !port.physicalSerial) {
        if (port.timedKeys.size() < SerialPort::timedKeyLimit) port.timedKeys.push_back(code);
    } else {
        serialReceive(session.machine->sfr, code);
    }
    session.runControl.keyDelivered = std::chrono::steady_clock::now();
    ++session.runControl.keysDelivered;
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
    // A key already queued comes at the next poll.
    if (!run.runKeys.empty()) return;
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
    RunControlState& run = session.runControl;
    connectRunHooks(session);
    RunResult result{};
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
    {
        run.watched.keysWaiting.store(false, std::memory_order_relaxed);
        const KeyWatcher watcher(console.keyNoticeFd(), m.keyRequest, run.watched, console.resizeNoticeFd());
        beginRun(m);
        // Keys typed ahead of the run were read from the terminal already and
        // would give the watcher no notice.
        if (console.waitForKey(0)) m.keyRequest.store(true, std::memory_order_relaxed);
        const RunLimits limits{count, activeBreakpoints(session.breakpoints), false};
        result = runInstructions(m, limits);
    }
    session.serialPort.foundNoInput = nullptr;
    // Keys that came during the run were the program's: none of them may
    // reach the command loop as a command.
    run.keysNotTaken = run.runKeys.size() + run.keysOverflowed + console.dropWaitingKeys() +
                       session.serialPort.timedKeys.size();
    run.runKeys.clear();
    session.serialPort.timedKeys.clear();
    endRun(m);
    return result;
}

bool keyboardPoll(Session& session) {
    Console& console = session.console;
    RunControlState& run = session.runControl;
    WatchedRun& watched = run.watched;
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
    return goOn;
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

void vectorToInterrupt(Session& session, const InterruptSource& source) {
    Machine& m = *session.machine;
    pushWord(m, m.cpu.pc);
    m.cpu.pc = source.vector;
    if (source.hasFlag) setBit(m, source.flagBit);
    // The processor's own call would also mark the interrupt in progress, which RETI ends.
    if (m.timed.on) markInterruptInProgress(m, source.vector);
}

}  // namespace tarno

#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/keys.h"
#include "cpu/cycle.h"
#include "cpu/interrupt_sources.h"
#include "cpu/watched_run.h"
#include "shell/animation_pace.h"
#include "cpu/input_end_watch.h"
#include "shell/key_watcher.h"

namespace tarno {

struct Session;

// The V command's rows, one for each request flag: the external interrupts,
// the timers, then the serial port. Entering one pushes the PC, jumps to the
// vector and sets the flag, where the processor's own call leaves it set.
inline constexpr std::array<InterruptRequest, requestFlagCount> interruptSources = [] {
    std::array<InterruptRequest, requestFlagCount> rows{};
    std::size_t n = 0;
    for (RequestFlag flag : {RequestFlag::IE0, RequestFlag::IE1, RequestFlag::TF0, RequestFlag::TF1,
                             RequestFlag::TF2, RequestFlag::EXF2, RequestFlag::RI, RequestFlag::TI})
        rows[n++] = interruptRequest(flag);
    return rows;
}();

// Where a call or an interrupt returns to: the address after it and the SP
// it was entered with, before the return address was pushed.
struct CallReturn {
    uint16_t address;
    uint8_t sp;
    friend bool operator==(const CallReturn&, const CallReturn&) = default;
};

// The last interrupt entered, while the pc may still stand at its vector: a
// step over there runs the routine to its RETI.
struct InterruptEntry {
    uint16_t vector;
    CallReturn back;
};

inline constexpr std::array<std::string_view, 3> runMenuItems{"End simulation", "Send ESCAPE", "Zoom window"};

// The "Executing at" line of a run. G's run has it at once; a step's (S, O,
// U) only once the step shows itself long, so that a short step stays as
// quiet as Space: at the first look for keys during it (a key typed, output
// to show, the program waiting for input), at its first serial output, or
// after longStepInstructions. A step so told ends with G's stop report.
struct RunAnnouncement {
    bool pending = false;  // to be made when the run shows itself long
    bool made = false;     // the line stands in the message window
    uint16_t pc = 0;       // where the run began
};

// A fiftieth of a second or so at a step's speed: a step shorter than that
// is over before a user could wonder whether it runs.
inline constexpr uint64_t longStepInstructions = uint64_t{1} << 18;

// What run control keeps between commands and during a run.
struct RunControlState {
    int runMenuChoice = 0;     // remembered by the run menu
    int vectorMenuChoice = 0;  // remembered by the V menu
    bool zoomWindowOpen = false;
    WindowHandle zoomWindow;
    WatchedRun watched;
    // When the last key typed during a run went to the serial receiver.
    std::chrono::steady_clock::time_point keyDelivered{};
    int animationPace = startingAnimationPace;  // 1-9, kept from one animation to the next
    // Keys taken from the terminal during the run, not yet handed to the program.
    std::deque<KeyCode> runKeys;
    std::size_t keysOverflowed = 0;  // thrown away for want of room in runKeys or the timed receiver's queue
    // Of the last run: the keys that came during it and that the program never got.
    std::size_t keysNotTaken = 0;
    // Keys handed to the program in the run so far, as something that came from outside.
    uint64_t keysDelivered = 0;
    // A run without limit looks here whether the program can only wait for input.
    InputEndWatch inputEnd;
    bool waitAsleep = false;  // the watch found it so: the next poll sleeps
    std::optional<InterruptEntry> interruptEntered;
    std::string variableName;  // the last one E showed, offered again
    // The watchpoint that stopped the last run or animation step, if one did.
    std::optional<WatchHit> watchHit;
    RunAnnouncement announcement;
    // The program loaded last has been told once that untimed its timers and
    // interrupts never run (untimed_notice.h).
    bool untimedNoticeTold = false;
};

// Keys queued for the program during a run at the most; past it, the run
// keeps only Escs, so that the run menu is always within reach.
inline constexpr std::size_t runKeyLimit = 65536;

// A key typed during a run waits while the program has not taken the one
// before (RI still set), for this long at the most: a paste is then never
// overrun by a host that holds the run up, and a program that takes no keys
// still gets each of them, Esc among them, in turn.
inline constexpr std::chrono::milliseconds keyTakeWait{200};

enum class RunMenuAnswer { Continue, SendEscape, EndSimulation };

// A key as the PC keyboard buffer holds its character: Enter 0D, Backspace
// 08, keys without a character 00.
constexpr uint8_t rawCharacterCode(KeyCode k) {
    if (k == key::Enter) return 0x0D;
    if (k == key::Backspace) return 0x08;
    if (key::isNamed(k)) return 0x00;
    return static_cast<uint8_t>(k);
}

// Exactly one instruction, no key notice, no breakpoints. An A5 met is not executed.
StepOutcome stepOnce(Session& session);
// The same, observed when there are watchpoints: runControl.watchHit tells
// whether the instruction met one.
StepOutcome stepOnceWatched(Session& session);

// Full speed; count 0 runs without limit. Stops on the count, after an
// instruction that leads to a breakpoint, on A5, or when the user ends it.
// Gives the instructions executed. With watchpoints or conditional
// breakpoints the run is watched (watched_run.h), one observed instruction
// at a time, and may stop on a watchpoint too (runControl.watchHit).
RunResult runProgram(Session& session, uint16_t count);

// A test after each instruction of a step that runs until it is met (step
// over, step out, step a line): the machine as the instruction left it, the
// instruction's address and opcode.
using StepEnd = std::function<bool(const Machine& m, uint16_t start, uint8_t opcode)>;
struct SteppedRun {
    RunResult run;
    bool reachedEnd;  // the test was met; otherwise the run ended by one of its stops
};

// Runs as G does, one instruction at a time, until the test is met after an
// instruction or one of the run's stops comes first: a breakpoint, A5, Esc.
// A breakpoint at the instruction that meets the test counts as the test met.
SteppedRun runUntil(Session& session, const StepEnd& end);

// Serves an armed key request: shows what waits to be shown, takes every key
// that has come, and serves an Esc among them at once, ahead of the others;
// else hands the first to the program. When the program can only wait for
// input, sleeps until a key or a byte for the serial port comes. False answers stop.
bool keyboardPoll(Session& session);

// After a G run: says in the message window how many keys that came during
// it the program never got, when there were any.
void reportKeysNotTaken(Session& session);

RunMenuAnswer runMenu(Session& session);

// Writes "Executing at" with the run's first address into the message
// window, if it is pending, and sets the cursor there for the program's
// serial output; the watcher shows it within its flush interval.
void announceRun(Session& session);
// G's run: the line at once.
void announceRunNow(Session& session);

// Enters an interrupt source as the processor would: PC pushed, PC = vector,
// the flag set unless the call clears it. Nothing else changes but the record
// of the entry, which the step commands read: every interrupt is entered here.
void vectorToInterrupt(Session& session, const InterruptRequest& source);

}  // namespace tarno

#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <string_view>
#include <vector>

#include "snapshot.h"

namespace tarno::conformance {

// Internal RAM that the generated timed programs keep for themselves: the
// handlers count the interrupts taken (16 bits, low byte first) and log each
// entry (vector number and the low byte of the interrupted address); each
// run of the timers ends with a copy of the timer registers in the upper RAM.
inline constexpr uint8_t timedInterruptCount = 0x40;
inline constexpr uint8_t timedLogPointer = 0x42;
inline constexpr uint8_t timedLogStart = 0x44;
inline constexpr uint8_t timedLogEnd = 0x60;
inline constexpr uint8_t timedStackStart = 0x5F;
inline constexpr uint8_t timedSnapshotPointer = 0x7F;
inline constexpr uint8_t timedSnapshotStart = 0x80;

// A program at 0000 with its vector table that runs the timers in stretches
// with every interrupt masked, then lets the flags they raised (and flags set
// by software) in through byte writes to IE, one priority level at a time,
// with handlers that pre-empt, re-enter after RETI and set each other's
// flags. It ends at `end` (an A5 or a jump to itself) with the timers
// stopped and IE clear.
// What a timed program exercises, for the check that a run of the
// generator covers each.
enum class TimedFeature {
    Timer0Mode0, Timer0Mode1, Timer0Mode2, Timer0Mode3,
    Timer1Mode0, Timer1Mode1, Timer1Mode2, Timer1Mode3,
    Gate, Timer2Reload, Timer2Capture, Timer2BaudClock,
    SerialMode1, SerialMode3,
    LowLevelWindow, HighLevelWindow, IeWriteInTwoSteps, IeSourcesOffAgain,
    HighPreemptsLow, ReenteredAfterReti, FlagSetInHandler, FlagSetBySoftware,
    Count,
};
inline constexpr std::array<std::string_view, static_cast<std::size_t>(TimedFeature::Count)> timedFeatureNames{
    "Timer 0 mode 0", "Timer 0 mode 1", "Timer 0 mode 2", "Timer 0 mode 3",
    "Timer 1 mode 0", "Timer 1 mode 1", "Timer 1 mode 2", "Timer 1 mode 3",
    "GATE", "Timer 2 auto-reload", "Timer 2 capture", "Timer 2 baud clock",
    "serial mode 1", "serial mode 3",
    "a window of low sources", "a window of high sources", "IE written in two steps", "sources turned off again",
    "a high handler pre-empting a low one", "re-entry after RETI", "a flag set in a handler",
    "a flag set by software"};
using TimedFeatures = std::bitset<static_cast<std::size_t>(TimedFeature::Count)>;

struct TimedProgram {
    uint64_t seed = 0;
    uint16_t end = 0;
    bool endsInSelfLoop = false;
    // The first instruction after each run's snapshot: the main program
    // passes each once, so each is a place to stop on the way.
    std::vector<uint16_t> waypoints;
    std::vector<uint8_t> code;  // from 0000
    XramWindow window;
    TimedFeatures features;
};

TimedProgram generateTimedProgram(uint64_t seed);

}  // namespace tarno::conformance

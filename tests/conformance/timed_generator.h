#pragma once
#include <cstdint>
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
struct TimedProgram {
    uint64_t seed = 0;
    uint16_t end = 0;
    bool endsInSelfLoop = false;
    // The first instruction after each run's snapshot: the main program
    // passes each once, so each is a place to stop on the way.
    std::vector<uint16_t> waypoints;
    std::vector<uint8_t> code;  // from 0000
    XramWindow window;
};

TimedProgram generateTimedProgram(uint64_t seed);

}  // namespace tarno::conformance

#pragma once
#include <chrono>
#include <cstdint>
#include <string>

#include "cpu/timed_state.h"

namespace tarno {

// How far a run went, worded alike in the batch report and on the screen.

// "12 instructions", "1 instruction".
std::string executedText(uint64_t executed);

// "0.042 ms", "1.250 s": milliseconds under a second, so that a short run
// does not read as no time at all.
std::string elapsedText(std::chrono::duration<double> elapsed);

// Timed mode's figures: "98856 cycles, 107.270 ms simulated at 11.0592 MHz".
std::string timedFiguresText(const TimedState& timed);

// The start-up line that says timed mode is on: "Timed mode at 11.0592 MHz".
std::string timedModeLine(const TimedState& timed);

}  // namespace tarno

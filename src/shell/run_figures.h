#pragma once
#include <chrono>
#include <cstdint>
#include <string>

namespace tarno {

// How far a run went, worded alike in the batch report and on the screen.

// "12 instructions", "1 instruction".
std::string executedText(uint64_t executed);

// "0.042 ms", "1.250 s": milliseconds under a second, so that a short run
// does not read as no time at all.
std::string elapsedText(std::chrono::duration<double> elapsed);

}  // namespace tarno

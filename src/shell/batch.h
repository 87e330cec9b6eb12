#pragma once
#include <iosfwd>
#include <span>
#include <string_view>

#include "shell/batch_options.h"

namespace tarno {

// Where a batch run reads serial input and writes its output and reports.
struct BatchStreams {
    int inputFd;         // bytes for the simulated receiver; -1 for none
    std::ostream& out;   // the program's serial output, or the JSON object
    std::ostream& err;   // the loader's message, the stop report, usage
};

// Exit status: 0 after a stop, 1 when the program file does not load, 2 for
// arguments that cannot be used, 3 when a serial device asked for cannot be
// used.
inline constexpr int batchStopped = 0;
inline constexpr int batchLoadFailed = 1;
inline constexpr int batchBadUsage = 2;
inline constexpr int batchDeviceFailed = 3;

// Runs a program without the screen: load, run until it stops, report.
int runBatch(const BatchOptions& options, const BatchStreams& streams);

// The arguments after the program name, "--batch" among them; standard
// input, output and error.
int runBatch(std::span<const std::string_view> args);

}  // namespace tarno

#pragma once
#include <span>
#include <string_view>

#include "batch/batch_options.h"
#include "cpu/run_stops.h"

namespace tarno {

// The descriptors a batch run reads serial input from and writes its output
// and reports to.
struct BatchStreams {
    int inputFd;   // bytes for the simulated receiver; -1 for none
    int outputFd;  // the program's serial output, or the JSON object
    int errorFd;   // the loader's message, the stop report, failures
};

// Exit status: 0 after a stop; 1 when a file named on the command line
// cannot be opened, read or used (the program file, --pins, --symbols,
// --stdin, --stdout alike), when the output or the report cannot be written,
// or memory runs out; 2 for arguments that cannot be used, found before any
// file is opened; 128 + the signal's number after a signal ended the
// run (see BatchSignalGuard); 3 when a serial device asked for cannot be
// used, or fails during the run; 124 when --timeout ran out; the byte written
// after a write to the --exit-on address.
// The statuses after a stop are the stop table's.
inline constexpr int batchStopped = runStopFacts(RunStop::Count).exitStatus;
inline constexpr int batchFailed = 1;
inline constexpr int batchLoadFailed = batchFailed;
inline constexpr int batchFileFailed = batchFailed;
inline constexpr int batchBadUsage = 2;
inline constexpr int batchDeviceFailed = runStopFacts(RunStop::DeviceFailed).exitStatus;
inline constexpr int batchSignalBase = runStopFacts(RunStop::Interrupted).exitStatus;
inline constexpr int batchTimedOut = runStopFacts(RunStop::TimedOut).exitStatus;

// Runs a program without the screen: load, run until it stops, report.
int runBatch(const BatchOptions& options, const BatchStreams& streams);

// The arguments after the program name, "--batch" among them; standard
// input, output and error, or the files of --stdin and --stdout.
int runBatch(std::span<const std::string_view> args);

}  // namespace tarno

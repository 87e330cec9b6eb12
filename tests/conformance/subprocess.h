#pragma once
#include <chrono>
#include <string>
#include <vector>

namespace tarno::conformance {

struct ProcessResult {
    int exitCode = -1;      // -1 when the process did not exit normally
    bool timedOut = false;
    std::string out;
    std::string err;
};

// Runs argv[0] (looked up on PATH) with its standard input from stdinPath
// (empty: /dev/null), and collects both output streams. A process still
// running at the deadline is killed, so one runaway program cannot hang CI.
ProcessResult runProcess(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                         const std::string& stdinPath = {});

}  // namespace tarno::conformance

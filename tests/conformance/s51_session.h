#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "snapshot.h"

namespace tarno::conformance {

// One program for s51: where to start, where TARNO stopped, and how far to go
// at most, so that a program that runs away in s51 still ends.
struct S51Job {
    std::string program;  // HEX file
    uint16_t entry = 0;
    uint16_t stopAddress = 0;
    uint64_t stepLimit = 0;
    XramWindow window;
};

struct S51Result {
    std::optional<Snapshot> snapshot;
    std::string error;
};

// How s51 is started for a session. A timed session also reads back the
// clock count and the SFRs of every job.
struct S51Setup {
    std::string cpu = "8052";
    std::string xtal = "12M";
    bool timed = false;
};

// Runs all jobs in one s51 process, each from a freshly reset and zeroed
// machine, and reads back what each left.
std::vector<S51Result> runS51Jobs(const std::string& s51, const std::vector<S51Job>& jobs,
                                  const std::string& workDir, std::string& error, const S51Setup& setup = {});

}  // namespace tarno::conformance

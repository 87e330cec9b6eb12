#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "snapshot.h"

namespace tarno::conformance {

struct BatchRequest {
    BatchRequest(std::string tarnoPath, std::string programPath, uint64_t max, XramWindow dumped)
        : tarno(std::move(tarnoPath)), program(std::move(programPath)), maxInstructions(max), window(dumped) {}

    std::string tarno;        // path of the tarno binary
    std::string program;      // HEX file
    uint64_t maxInstructions = 0;
    XramWindow window;
    // Timed runs: --timed, the clock in Hz, and a pins file (empty: none).
    bool timed = false;
    uint64_t xtal = 0;
    std::string pins;
    std::vector<uint16_t> breakpoints;
};

// What a tarno without the timed mode says to --timed.
bool lacksTimedMode(const std::string& error);

// Runs one program in TARNO's batch mode and reads its JSON report.
std::optional<Snapshot> runTarnoBatch(const BatchRequest& request, std::string& error);

}  // namespace tarno::conformance

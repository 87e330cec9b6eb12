#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "snapshot.h"

namespace tarno::conformance {

struct BatchRequest {
    std::string tarno;        // path of the tarno binary
    std::string program;      // HEX file
    uint64_t maxInstructions = 0;
    XramWindow window;
};

// Runs one program in TARNO's batch mode and reads its JSON report.
std::optional<Snapshot> runTarnoBatch(const BatchRequest& request, std::string& error);

}  // namespace tarno::conformance

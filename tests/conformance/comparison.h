#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "snapshot.h"

namespace tarno::conformance {

struct Tools {
    std::string tarno;
    std::string s51 = "s51";
};

struct ProgramCase {
    std::string name;
    std::string hexPath;
    uint16_t entry = 0;
    XramWindow window;
    uint64_t maxInstructions = 1000000;
    std::optional<uint16_t> expectedEnd;  // where a generated program must stop
    std::string expectedStop = "undefined-opcode";
};

struct CaseOutcome {
    std::string name;
    std::vector<std::string> problems;  // empty: both simulators agree
};

// Runs every case in TARNO's batch mode, then all of them in one s51 session
// stopped where TARNO stopped, and lists the differences of each.
std::vector<CaseOutcome> comparePrograms(const std::vector<ProgramCase>& cases, const Tools& tools,
                                         const std::string& workDir);

}  // namespace tarno::conformance

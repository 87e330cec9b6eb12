#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "comparison.h"
#include "s51_session.h"

namespace tarno::conformance {

// A program run in TARNO's timed mode and in s51 at the same clock.
struct TimedCase {
    std::string name;
    std::string hexPath;
    uint16_t entry = 0;
    XramWindow window;
    uint64_t maxInstructions = 5000000;
    std::optional<uint16_t> expectedEnd;
    std::string expectedStop = "undefined-opcode";
    std::optional<uint16_t> breakAt;  // stop there on the way (both stop before carrying it out)
    // Generated programs count the interrupts they take in internal RAM
    // (timedInterruptCount); the cycle and instruction figures allow for them.
    bool countsInterrupts = true;
};

struct TimedOutcomes {
    std::vector<CaseOutcome> outcomes;
    bool timedModeMissing = false;  // tarno does not know --timed: nothing was compared
};

// The timer, serial and interrupt SFRs compared after a timed run, with the
// bits of each that count (TLx in mode 0: see S51Difference::Mode0UpperBits).
std::vector<std::string> compareTimedSfrs(const Snapshot& tarno, const Snapshot& s51);

// The cycle and instruction figures s51 would give had it followed the
// rules: its clocks / 12 plus one cycle per interrupt taken, and, when TARNO
// stopped after carrying out a jump to itself once, that jump's 2 cycles and
// 1 instruction.
struct RuleFigures {
    uint64_t cycles = 0;
    uint64_t instructions = 0;
};
RuleFigures s51FiguresByRule(const Snapshot& s51, uint64_t interruptsTaken, bool tarnoRanSelfLoop);

TimedOutcomes compareTimedPrograms(const std::vector<TimedCase>& cases, const Tools& tools, const std::string& workDir,
                                   uint64_t xtal, const S51Setup& setup);

}  // namespace tarno::conformance

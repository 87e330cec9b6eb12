/*
 * Runs each case in tarno first, then hands those that ran and did not miss an expected end to a
 * single s51 session, and compares the two results case by case. The order matters: the address
 * where tarno stopped becomes the stop address for s51, and tarno's instruction count bounds the
 * steps s51 may take. The cycle and instruction figures of s51 are adjusted to the rules before
 * they are compared, and SFRs are compared under masks. Problems are collected as text for each
 * case.
 */
#include "timed_comparison.h"

#include <array>
#include <cstdio>

#include "cpu/known_differences.h"
#include "tarno_batch.h"
#include "timed_generator.h"

namespace tarno::conformance {

namespace {

struct TimedSfr {
    const char* name;
    uint8_t address;
};

constexpr std::array<TimedSfr, 14> timedSfrs{{{"TCON", 0x88},
                                              {"TMOD", 0x89},
                                              {"TL0", 0x8A},
                                              {"TL1", 0x8B},
                                              {"TH0", 0x8C},
                                              {"TH1", 0x8D},
                                              {"SCON", 0x98},
                                              {"IE", 0xA8},
                                              {"IP", 0xB8},
                                              {"T2CON", 0xC8},
                                              {"RCAP2L", 0xCA},
                                              {"RCAP2H", 0xCB},
                                              {"TL2", 0xCC},
                                              {"TH2", 0xCD}}};

// The bits of IP and IE that exist on an 8052.
uint8_t implementedBits(uint8_t address) {
    // A bit masked out here can differ freely: IE values C1 and 81 both compare as 81.
    if (address == 0xB8) return 0x3F;
    if (address == 0xA8) return 0xBF;
    return 0xFF;
}

}  // namespace

std::vector<std::string> compareTimedSfrs(const Snapshot& tarno, const Snapshot& s51) {
    std::vector<std::string> out;
    if (!tarno.sfr || !s51.sfr) {
        out.push_back("SFRs: not reported by both");
        return out;
    }
    const auto& t = *tarno.sfr;
    const auto& s = *s51.sfr;
    // tarno's TMOD picks the masks for both sides. Should the one from s51 differ, the TMOD entry
    // of the table reports that by itself.
    const uint8_t tmod = t[0x89 - 0x80];
    for (const TimedSfr& r : timedSfrs) {
        uint8_t mask = implementedBits(r.address);
        // The low two bits of TMOD hold the mode of timer 0, bits 4 and 5 that of timer 1. With
        // TMOD = 10 (hex) TL0 is masked, while TL1 is compared in full.
        if (r.address == 0x8A && (tmod & 0x03) == 0) mask = mode0PrescalerBits;
        if (r.address == 0x8B && (tmod & 0x30) == 0) mask = mode0PrescalerBits;
        const uint8_t tv = t[r.address - 0x80] & mask, sv = s[r.address - 0x80] & mask;
        if (tv == sv) continue;
        char text[80];
        std::snprintf(text, sizeof text, "%s: tarno %02X, s51 %02X%s", r.name, tv, sv,
                      mask == mode0PrescalerBits ? " (bits 4-0)" : "");
        out.emplace_back(text);
    }
    return out;
}

RuleFigures s51FiguresByRule(const Snapshot& s51, uint64_t interruptsTaken, bool tarnoRanSelfLoop) {
    RuleFigures f;
    // s51 counts clocks, 12 to a machine cycle. With 1200 clocks, 3 interrupts at one extra cycle
    // each and a self-loop, the result is 100 + 3 + 2 = 105 cycles.
    f.cycles = s51.cycles.value_or(0) / 12 + interruptsTaken * (ruleInterruptCallCycles - s51InterruptCallCycles);
    f.instructions = s51.instructions;
    if (tarnoRanSelfLoop) {
        f.cycles += 2;  // SJMP, AJMP and LJMP all take 2
        f.instructions += 1;
    }
    return f;
}

TimedOutcomes compareTimedPrograms(const std::vector<TimedCase>& cases, const Tools& tools, const std::string& workDir,
                                   uint64_t xtal, const S51Setup& setup) {
    TimedOutcomes result;
    result.outcomes.resize(cases.size());
    std::vector<std::optional<Snapshot>> tarnoRuns(cases.size());
    std::vector<S51Job> jobs;
    // Maps a job back to its case, since failed cases get no job. If case 1 of 0 to 2 fails,
    // jobCase is {0, 2} and s51Runs[1] belongs to case 2.
    std::vector<std::size_t> jobCase;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const TimedCase& c = cases[i];
        CaseOutcome& outcome = result.outcomes[i];
        outcome.name = c.name;
        std::string error;
        BatchRequest request{tools.tarno, c.hexPath, c.maxInstructions, c.window};
        request.timed = true;
        request.xtal = xtal;
        if (c.breakAt) request.breakpoints.push_back(*c.breakAt);
        tarnoRuns[i] = runTarnoBatch(request, error);
        if (!tarnoRuns[i]) {
            if (lacksTimedMode(error)) {
                result.timedModeMissing = true;
                return result;
            }
            outcome.problems.push_back("tarno: " + error);
            continue;
        }
        const Snapshot& t = *tarnoRuns[i];
        // A wrong end is already a problem, and s51 would only be sent to the same wrong address.
        if (c.expectedEnd && (t.stop != c.expectedStop || t.pc != *c.expectedEnd)) {
            char text[128];
            std::snprintf(text, sizeof text, "tarno stopped (%s) at %04X, not (%s) at %04X", t.stop.c_str(), t.pc,
                          c.expectedStop.c_str(), *c.expectedEnd);
            outcome.problems.push_back(text);
            continue;
        }
        // A step of s51 is at least one instruction; the interrupt calls
        // count as well.
        jobs.push_back({c.hexPath, c.entry, t.pc, 2 * t.instructions + 1000, c.window});
        jobCase.push_back(i);
    }
    if (jobs.empty()) return result;

    std::string error;
    S51Setup timedSetup = setup;
    timedSetup.timed = true;
    const auto s51Runs = runS51Jobs(tools.s51, jobs, workDir, error, timedSetup);
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        const TimedCase& c = cases[jobCase[j]];
        CaseOutcome& outcome = result.outcomes[jobCase[j]];
        // A session error counts against each case that was waiting for s51, and is tested before
        // s51Runs is indexed.
        if (!error.empty()) {
            outcome.problems.push_back("s51: " + error);
            continue;
        }
        if (!s51Runs[j].snapshot) {
            outcome.problems.push_back("s51: " + s51Runs[j].error);
            continue;
        }
        // A copy, because its instruction count is replaced below before compareSnapshots sees it.
        Snapshot s = *s51Runs[j].snapshot;
        const Snapshot& t = *tarnoRuns[jobCase[j]];
        if (s.stop != "breakpoint") {
            outcome.problems.push_back("s51 did not reach the address where tarno stopped");
            continue;
        }
        // The program keeps a 16-bit count, low byte first: bytes 2C 01 mean 0x012C = 300
        // interrupts. It is read from tarno's RAM; a different count in s51 shows up as an IRAM
        // difference.
        const uint64_t interrupts =
            c.countsInterrupts ? t.iram[timedInterruptCount] | uint64_t{t.iram[timedInterruptCount + 1]} << 8 : 0;
        const RuleFigures rule = s51FiguresByRule(s, interrupts, t.stop == "self-loop");
        if (t.cycles != rule.cycles)
            outcome.problems.push_back("cycles: tarno " + std::to_string(t.cycles.value_or(0)) + ", s51 " +
                                       std::to_string(s.cycles.value_or(0) / 12) + " + " + std::to_string(interrupts) +
                                       " interrupt calls = " + std::to_string(rule.cycles));
        s.instructions = rule.instructions;
        for (auto& line : compareTimedSfrs(t, s)) outcome.problems.push_back(std::move(line));
        for (auto& line : compareSnapshots(t, s, c.window)) outcome.problems.push_back(std::move(line));
    }
    return result;
}

}  // namespace tarno::conformance

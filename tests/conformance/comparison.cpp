/*
 * Runs the cases through TARNO one at a time and turns each run that succeeded into an s51 job,
 * whose stop address and instruction limit come from that run. All jobs go to s51 in one call, and
 * the two snapshots of a case are compared once their instruction counts are in line. Failures
 * become lines in the case's problems, so one failing TARNO run doesn't hold up the other cases.
 */
#include "comparison.h"

#include <cstdio>

#include "s51_session.h"
#include "tarno_batch.h"

namespace tarno::conformance {

std::vector<CaseOutcome> comparePrograms(const std::vector<ProgramCase>& cases, const Tools& tools,
                                         const std::string& workDir) {
    std::vector<CaseOutcome> outcomes(cases.size());
    std::vector<std::optional<Snapshot>> tarnoRuns(cases.size());
    std::vector<S51Job> jobs;
    // Failed cases get no job, so job and case indexes can differ: if case 0 fails, job 0 belongs
    // to case 1.
    std::vector<std::size_t> jobCase;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const ProgramCase& c = cases[i];
        outcomes[i].name = c.name;
        std::string error;
        tarnoRuns[i] = runTarnoBatch({tools.tarno, c.hexPath, c.maxInstructions, c.window}, error);
        if (!tarnoRuns[i]) {
            outcomes[i].problems.push_back("tarno: " + error);
            continue;
        }
        const Snapshot& t = *tarnoRuns[i];
        // A wrong end is noted, but the case still goes to s51 and its state is compared as well.
        if (c.expectedEnd && (t.stop != c.expectedStop || t.pc != *c.expectedEnd)) {
            char text[128];
            std::snprintf(text, sizeof text, "tarno stopped (%s) at %04X, not (%s) at %04X", t.stop.c_str(), t.pc,
                          c.expectedStop.c_str(), *c.expectedEnd);
            outcomes[i].problems.push_back(text);
        }
        // s51 gets no further than TARNO went, plus the instruction it stops on.
        const uint64_t limit = t.stop == "count" ? t.instructions : t.instructions + 1;
        jobs.push_back({c.hexPath, c.entry, t.pc, limit, c.window});
        jobCase.push_back(i);
    }
    if (jobs.empty()) return outcomes;

    std::string error;
    const auto s51Runs = runS51Jobs(tools.s51, jobs, workDir, error);
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        CaseOutcome& outcome = outcomes[jobCase[j]];
        // An error of the session as a whole is charged to each case that had a job.
        if (!error.empty()) {
            outcome.problems.push_back("s51: " + error);
            continue;
        }
        if (!s51Runs[j].snapshot) {
            outcome.problems.push_back("s51: " + s51Runs[j].error);
            continue;
        }
        Snapshot s = *s51Runs[j].snapshot;
        const Snapshot& t = *tarnoRuns[jobCase[j]];
        // TARNO carries out a jump to itself once before it stops; s51 stops
        // at the breakpoint on arriving there.
        if (t.stop == "self-loop" && s.stop == "breakpoint") ++s.instructions;
        if (t.stop == "count" && s.stop != "count") outcome.problems.push_back("s51 stopped at a breakpoint, not by count");
        for (auto& line : compareSnapshots(t, s, jobs[j].window)) outcome.problems.push_back(std::move(line));
    }
    return outcomes;
}

}  // namespace tarno::conformance

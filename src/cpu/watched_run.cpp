#include "cpu/watched_run.h"

#include <array>

#include "cpu/opcode_table.h"
#include "cpu/run_checks.h"
#include "cpu/sfr_addresses.h"

namespace tarno {
namespace {

// The SFRs that the core keeps in its registers, which instructions also
// change by name (CLR A, INC DPTR, PUSH moving SP, ADD setting CY in PSW)
// without an access of the SFR's address; each with the condition subject
// that reads it.
struct NamedSfr {
    uint8_t address;
    ConditionSubject subject;
};
constexpr std::array<NamedSfr, 6> namedSfrs{{
    {sfr::ACC, ConditionSubject::A},
    {sfr::B, ConditionSubject::B},
    {sfr::PSW, ConditionSubject::Psw},
    {sfr::SP, ConditionSubject::Sp},
    {sfr::DPL, ConditionSubject::Dpl},
    {sfr::DPH, ConditionSubject::Dph},
}};

std::array<uint8_t, namedSfrs.size()> namedSfrValues(const Machine& m) {
    std::array<uint8_t, namedSfrs.size()> values{};
    for (std::size_t i = 0; i < namedSfrs.size(); ++i) {
        StateCondition reading;
        reading.subject = namedSfrs[i].subject;
        values[i] = subjectValue(m, reading);
    }
    return values;
}

// Matches every access against the watchpoints; the first that meets one
// is kept for the stop after the instruction.
class WatchpointObserver : public MemoryAccessObserver {
public:
    WatchpointObserver(const StopConditions& conditions, bool overlapped)
        : conditions_(conditions), overlapped_(overlapped) {}

    void accessed(const MemoryAccess& access) override {
        if (access.space == AccessSpace::Sfr && access.kind == AccessKind::Write) {
            for (std::size_t i = 0; i < namedSfrs.size(); ++i)
                if (access.address == namedSfrs[i].address) writtenByAddress_[i] = true;
        }
        if (hit) return;
        const auto& watchpoints = conditions_.watchpoints;
        for (std::size_t i = 0; i < watchpoints.size(); ++i) {
            const auto seen = asSeenBy(watchpoints[i], access, overlapped_);
            if (!seen) continue;
            hit = WatchHit{i, *seen};
            return;
        }
    }

    // One observed instruction. A register SFR that it changed by name is
    // then told as written, after the accesses the instruction made: PSW
    // as a write of the flags that changed, the others of the whole byte.
    StepOutcome step(Machine& m) {
        hit.reset();
        writtenByAddress_.fill(false);
        const uint16_t start = m.cpu.pc;
        const auto before = namedSfrValues(m);
        const StepOutcome outcome = stepObserved(m, *this);
        if (outcome != StepOutcome::Executed) return outcome;
        const auto after = namedSfrValues(m);
        for (std::size_t i = 0; i < namedSfrs.size(); ++i) {
            if (writtenByAddress_[i] || before[i] == after[i]) continue;
            const bool flags = namedSfrs[i].address == sfr::PSW;
            accessed(MemoryAccess{start, AccessSpace::Sfr, AccessKind::Write, namedSfrs[i].address, before[i],
                                  after[i], flags ? static_cast<uint8_t>(before[i] ^ after[i]) : uint8_t{0xFF}});
        }
        return outcome;
    }

    std::optional<WatchHit> hit;

private:
    const StopConditions& conditions_;
    bool overlapped_;
    std::array<bool, namedSfrs.size()> writtenByAddress_{};
};

}  // namespace

StepOutcome stepWatched(Machine& m, const StopConditions& conditions, std::optional<WatchHit>& hit) {
    WatchpointObserver observer(conditions, m.overlapped());
    const StepOutcome outcome = observer.step(m);
    hit = observer.hit;
    return outcome;
}

RunResult runWatched(Machine& m, const RunLimits& limits, StopConditions& conditions, std::optional<WatchHit>& hit,
                     const StepObserver& afterStep, CountTest count) {
    const BreakpointMarks breakpoints(limits.breakpoints);
    const MemoryBlock& program = *m.program;
    WatchpointObserver observer(conditions, m.overlapped());
    hit.reset();
    uint64_t executed = 0;
    for (;;) {
        const uint16_t start = m.cpu.pc;
        const std::array<uint8_t, 3> bytes{program[start], program[static_cast<uint16_t>(start + 1)],
                                           program[static_cast<uint16_t>(start + 2)]};
        const StepOutcome outcome = observer.step(m);
        if (outcome == StepOutcome::UserStop) return {RunStop::UserStop, executed};
        if (outcome == StepOutcome::UndefinedOpcode) return {RunStop::UndefinedOpcode, executed};
        ++executed;
        if (afterStep) afterStep(start, bytes);
        const uint16_t pc = m.cpu.pc;
        const bool countReached = executed == limits.maxInstructions;
        RunStop stop = RunStop::Count;
        if (stopAfterInstruction({countReached && count == CountTest::First,
                                  breakpoints.has(pc) && breakpointStops(conditions, m, pc),
                                  limits.stopOnSelfLoop && pc == start && isJumpToSelf(bytes[0]),
                                  observer.hit.has_value()},
                                 stop) ||
            countReached) {
            if (stop == RunStop::Watchpoint) hit = observer.hit;
            return {stop, executed};
        }
    }
}

}  // namespace tarno

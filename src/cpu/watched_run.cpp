#include "cpu/watched_run.h"

#include <array>
#include <memory>

#include "cpu/addressing.h"
#include "cpu/opcode_table.h"
#include "cpu/run_steps.h"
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

constexpr bool isNamedSfr(uint8_t address) {
    for (const NamedSfr& named : namedSfrs)
        if (named.address == address) return true;
    return false;
}

std::array<uint8_t, namedSfrs.size()> namedSfrValues(const Machine& m) {
    std::array<uint8_t, namedSfrs.size()> values{};
    for (std::size_t i = 0; i < namedSfrs.size(); ++i) {
        StateCondition reading;
        reading.subject = namedSfrs[i].subject;
        values[i] = subjectValue(m, reading);
    }
    return values;
}

// Matches every access it is told of against the watchpoints; the first
// that meets one is kept for the stop after the instruction. Its marks are
// the accesses that may meet one: a watched run tells it of those only.
class WatchpointObserver : public MemoryAccessObserver {
public:
    WatchpointObserver(const StopConditions& conditions, bool overlapped)
        : conditions_(conditions), overlapped_(overlapped), marks_(std::make_unique<AccessMarks>()) {
        for (const Watchpoint& watch : conditions.watchpoints) markFor(watch);
    }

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
            met = true;
            return;
        }
    }

    // A register SFR that an instruction changed by name is told as
    // written, after the accesses the instruction made: PSW as a write of
    // the flags that changed, the others of the whole byte.
    void beforeInstruction(const Machine& m) {
        writtenByAddress_.fill(false);
        before_ = namedSfrValues(m);
    }
    void afterInstruction(const Machine& m, uint16_t start) {
        const auto after = namedSfrValues(m);
        for (std::size_t i = 0; i < namedSfrs.size(); ++i) {
            if (writtenByAddress_[i] || before_[i] == after[i]) continue;
            const bool flags = namedSfrs[i].address == sfr::PSW;
            accessed(MemoryAccess{start, AccessSpace::Sfr, AccessKind::Write, namedSfrs[i].address, before_[i],
                                  after[i], flags ? static_cast<uint8_t>(before_[i] ^ after[i]) : uint8_t{0xFF}});
        }
    }

    // Whether a watchpoint is on a register SFR (or one of its bits), which
    // only the run one instruction at a time sees changed by name.
    bool watchesRegisters() const { return watchesRegisters_; }
    const AccessMarks& marks() const { return *marks_; }

    std::optional<WatchHit> hit;
    bool met = false;

private:
    void markFor(const Watchpoint& watch) {
        const auto mark = [&](AccessSpace space, uint16_t address) {
            if (watch.access != WatchAccess::Write) marks_->mark(space, AccessKind::Read, address);
            if (watch.access != WatchAccess::Read) marks_->mark(space, AccessKind::Write, address);
        };
        switch (watch.space) {
        case AccessSpace::Internal: mark(AccessSpace::Internal, watch.address); break;
        case AccessSpace::Sfr:
            mark(AccessSpace::Sfr, watch.address);
            watchesRegisters_ = watchesRegisters_ || isNamedSfr(static_cast<uint8_t>(watch.address));
            break;
        case AccessSpace::Bit: {
            const auto bit = static_cast<uint8_t>(watch.address);
            mark(AccessSpace::Bit, bit);
            mark(bit < 0x80 ? AccessSpace::Internal : AccessSpace::Sfr, bitByteAddress(bit));
            watchesRegisters_ = watchesRegisters_ || (bit >= 0x80 && isNamedSfr(bitByteAddress(bit)));
            break;
        }
        case AccessSpace::Data:
        case AccessSpace::Program:
            // Overlapped, a MOVX and a MOVC reach the same byte.
            mark(watch.space, watch.address);
            if (overlapped_) mark(watch.space == AccessSpace::Data ? AccessSpace::Program : AccessSpace::Data, watch.address);
            break;
        }
    }

    const StopConditions& conditions_;
    bool overlapped_;
    std::unique_ptr<AccessMarks> marks_;
    bool watchesRegisters_ = false;
    std::array<bool, namedSfrs.size()> writtenByAddress_{};
    std::array<uint8_t, namedSfrs.size()> before_{};
};

}  // namespace

StepOutcome stepWatched(Machine& m, const StopConditions& conditions, std::optional<WatchHit>& hit) {
    WatchpointObserver observer(conditions, m.overlapped());
    observer.beforeInstruction(m);
    const uint16_t start = m.cpu.pc;
    const StepOutcome outcome = stepObserved(m, observer);
    if (outcome == StepOutcome::Executed) observer.afterInstruction(m, start);
    hit = observer.hit;
    return outcome;
}

RunResult runWatched(Machine& m, const RunLimits& limits, StopConditions& conditions, std::optional<WatchHit>& hit,
                     const StepObserver& afterStep) {
    WatchpointObserver observer(conditions, m.overlapped());
    hit.reset();
    const bool anyWatchpoint = !conditions.watchpoints.empty();
    const RunWatch watch{&conditions, anyWatchpoint ? &observer : nullptr, &observer.marks(), &observer.met};
    RunResult result{RunStop::UserStop, 0};
    if (afterStep || observer.watchesRegisters()) {
        StepSides sides{{}, {}, afterStep};
        if (observer.watchesRegisters()) {
            sides.before = [&](Machine& machine) { observer.beforeInstruction(machine); };
            sides.after = [&](Machine& machine, uint16_t start) { observer.afterInstruction(machine, start); };
        }
        result = runSteps(m, limits, watch, sides);
    } else {
        result = runThreaded(m, limits, watch);
    }
    if (result.stop == RunStop::Watchpoint) hit = observer.hit;
    return result;
}

}  // namespace tarno

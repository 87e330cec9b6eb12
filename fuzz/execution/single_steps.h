#pragma once
// The reference every run path is held to: one stepInstruction at a time (one
// stepWatched when there are stop conditions, which tells the accesses that
// meet a watchpoint), with the tests after each instruction written out as
// run control gives them: the count, a watchpoint met, a breakpoint (and its
// condition), a jump to itself that no interrupt can end.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "cpu/cycle.h"
#include "cpu/machine_copy.h"
#include "cpu/opcode_table.h"
#include "cpu/run_history.h"
#include "cpu/run_stops.h"
#include "cpu/timed_engine.h"
#include "cpu/watched_run.h"
#include "execution/rig.h"

namespace tarno::fuzz {

// A marked address, one bit each.
class AddressMarks {
public:
    explicit AddressMarks(std::span<const uint16_t> addresses) {
        for (uint16_t a : addresses) bits_[a >> 6] |= uint64_t{1} << (a & 63);
    }
    bool has(uint16_t a) const { return ((bits_[a >> 6] >> (a & 63)) & 1) != 0; }

private:
    std::array<uint64_t, 0x10000 / 64> bits_{};
};

// The machine at a count as the history holds that count: after that many
// instructions and the keys delivered before the next one, between runs.
struct Capture {
    uint64_t count;
    std::unique_ptr<Machine> machine;
    PortCounters port;
};

struct ReferenceAsks {
    std::span<const uint16_t> breakpoints;
    StopConditions* conditions = nullptr;
    bool keepPcs = false;
    std::vector<uint64_t> captureAt;
};

struct ReferenceRun {
    RunResult result{RunStop::UserStop, 0};
    std::optional<WatchHit> hit;
    // The pc each instruction left, when asked for: where a search back stops.
    std::vector<uint16_t> pcs;
    std::vector<Capture> captures;

    const Capture* captureAt(uint64_t count) const {
        for (const Capture& c : captures)
            if (c.count == count) return &c;
        return nullptr;
    }
};

inline ReferenceRun runSingleSteps(Rig& rig, const RunChoice& choice, uint64_t count, const ReferenceAsks& asks) {
    Machine& m = *rig.machine;
    const AddressMarks breakpoints(asks.breakpoints);
    const bool watched = asks.conditions != nullptr && !asks.conditions->watchpoints.empty();
    ReferenceRun run;
    uint64_t executed = 0;
    const auto keep = [&] {
        for (uint64_t at : asks.captureAt) {
            if (at != executed || run.captureAt(at) != nullptr) continue;
            Capture c{at, std::make_unique<Machine>(m.overlapped()), rig.counters().get()};
            restoreMachine(*c.machine, captureMachine(m));
            run.captures.push_back(std::move(c));
        }
    };
    // At count 0 the history holds the machine as it was before the run began.
    keep();
    beginRun(m);
    for (;;) {
        const std::size_t typedBefore = rig.line ? rig.line->typed().size() : 0;
        const uint16_t start = m.cpu.pc;
        const MemoryBlock& program = *m.program;
        const std::array<uint8_t, 3> bytes{program[start], program[static_cast<uint16_t>(start + 1)],
                                           program[static_cast<uint16_t>(start + 2)]};
        std::optional<WatchHit> hit;
        const StepOutcome outcome = watched ? stepWatched(m, *asks.conditions, hit) : stepInstruction(m);
        // The keys the poll delivered before this instruction belong to the count before it.
        if (rig.line) {
            for (Capture& c : run.captures) {
                if (c.count != executed) continue;
                for (std::size_t k = typedBefore; k < rig.line->typed().size(); ++k) {
                    serialReceive(c.machine->sfr, rig.line->typed()[k]);
                    ++c.port.keysDelivered;
                }
            }
        }
        if (outcome == StepOutcome::UserStop) {
            run.result = {RunStop::UserStop, executed};
            break;
        }
        if (outcome == StepOutcome::UndefinedOpcode) {
            run.result = {RunStop::UndefinedOpcode, executed};
            break;
        }
        ++executed;
        const uint16_t pc = m.cpu.pc;
        const bool atBreakpoint =
            breakpoints.has(pc) && (asks.conditions == nullptr || breakpointStops(*asks.conditions, m, pc));
        const bool jumpedToItself = choice.stopOnSelfLoop && pc == start && jumpsToItself(start, bytes) &&
                                    !jumpToItselfWaits(m);
        if (asks.keepPcs) run.pcs.push_back(pc);
        keep();
        RunStop stop = RunStop::Count;
        if (stopAfterInstruction({executed == count, atBreakpoint, jumpedToItself, hit.has_value()}, stop)) {
            run.result = {stop, executed};
            if (stop == RunStop::Watchpoint) run.hit = hit;
            break;
        }
    }
    endRun(m);
    for (Capture& c : run.captures)
        if (c.count != 0) endRun(*c.machine);
    return run;
}

}  // namespace tarno::fuzz

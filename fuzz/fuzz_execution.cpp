// Arbitrary code images through every path that runs the processor, each held
// to the single steps (execution/single_steps.h) in both timings: the same
// stop after the same count, the same machine (registers, flags, memories,
// SFRs, program store, trace ring and, in timed mode, every cycle, timer,
// serial frame and interrupt), the same serial traffic. The input
// (execution/input_choice.h) gives the program, the registers, the count, the
// breakpoints, the stop at a jump to itself, a serial line, timed mode with
// pin changes, and which of the paths to take besides the full-speed run and
// runStepped, which every input takes:
//   - runWatched with a watchpoint and breakpoint conditions that can never
//     stop it, which must run as the plain run does;
//   - runWatched with a watchpoint that may meet and a breakpoint condition
//     that may hold, which must stop after the instruction that met it;
//   - the history's run in pieces, of the full-speed loop and of the watched
//     run, with a small snapshot interval;
//   - the history recorded with typed keys, gone back into, run forward
//     again, gone forward by the record, and searched back for the last
//     breakpoint met.
// PSW must come out with P equal to the parity of A. Bit 1 (F1) is a user
// flag kept as written, so it is not checked.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cpu/cycle.h"
#include "cpu/machine_copy.h"
#include "cpu/run_history.h"
#include "cpu/stop_conditions.h"
#include "cpu/timed_engine.h"
#include "cpu/watched_run.h"
#include "cpu/watched_run.h"
#include "execution/differences.h"
#include "execution/input_choice.h"
#include "execution/rig.h"
#include "execution/serial_line.h"
#include "execution/single_steps.h"

namespace tarno::fuzz {
namespace {


void tell(const std::string& text) {
    std::fprintf(stderr, "fuzz_execution: %s\n", text.c_str());
    std::fflush(stderr);
}

[[noreturn]] void fault(const std::string& text) {
    tell(text);
    __builtin_trap();
}

std::string timing(const RunChoice& choice) { return choice.timed ? "timed" : "untimed"; }

bool pswParityHolds(const Machine& m) {
    return (m.cpu.psw & 0x01) == static_cast<uint8_t>(std::popcount(m.cpu.a) & 1);
}

// The first thing in which a path's run differs from the single steps'.
std::string outcomeDifference(const Rig& rig, const RunResult& result, const Rig& steps,
                              const ReferenceRun& reference) {
    if (std::string d = resultDifference(result, reference.result); !d.empty()) return d;
    if (std::string d = hitDifference(rig.hit, reference.hit); !d.empty()) return d;
    if (std::string d = machineDifference(*rig.machine, *steps.machine); !d.empty()) return d;
    if (std::string d = trafficDifference(rig.traffic(), steps.traffic()); !d.empty()) return d;
    // The conditions' hits, where both runs had the same conditions.
    if (!steps.conditions.empty()) {
        for (std::size_t i = 0; i < steps.conditions.breakpoints.size(); ++i) {
            const BreakpointCondition& expected = steps.conditions.breakpoints[i];
            const uint32_t hits = rig.conditions.breakpoints[i].hits;
            if (hits != expected.hits)
                return against("the hits of the breakpoint at " + hexText(expected.address) + ":", hits, expected.hits);
        }
    }
    if (!pswParityHolds(*rig.machine)) return "PSW's parity bit, which does not follow A";
    return {};
}

// What the single steps are given: the line and the stops.
struct Reference {
    LineKind line;
    std::vector<uint16_t> breakpoints;
    StopConditions conditions;  // none: stepInstruction and the plain breakpoints
};

ReferenceRun runReference(Rig& steps, const RunChoice& choice, const Reference& reference, uint64_t count) {
    steps.conditions = reference.conditions;
    return runSingleSteps(
        steps, choice, count,
        {reference.breakpoints, reference.conditions.empty() ? nullptr : &steps.conditions, false, {}});
}

// A run path: how it runs on a rig, and the stops it is given.
struct RunPath {
    std::string name;
    LineKind line;
    bool history;
    std::vector<uint16_t> breakpoints;
    StopConditions conditions;
    std::function<RunResult(Rig&, const RunLimits&)> run;
};

RunResult runPath(Rig& rig, const RunChoice& choice, const RunPath& path, uint64_t count) {
    rig.conditions = path.conditions;
    return rig.run([&](Rig& r) { return path.run(r, choice.limits(path.breakpoints, count)); });
}

// Both again from the start with a count: how the two differ then.
std::string differenceAtCount(Input input, const RunChoice& choice, const Reference& reference, const RunPath& path,
                              uint64_t count) {
    Rig steps(input, choice, reference.line);
    const ReferenceRun expected = runReference(steps, choice, reference, count);
    Rig rig(input, choice, path.line, path.history);
    const RunResult result = runPath(rig, choice, path, count);
    return outcomeDifference(rig, result, steps, expected);
}

// The smallest count with which the two already differ; a difference that
// comes later stays once it is there.
std::string firstDifference(Input input, const RunChoice& choice, const Reference& reference, const RunPath& path,
                            uint64_t executed) {
    if (executed == 0 || differenceAtCount(input, choice, reference, path, executed).empty())
        return "alike with any count up to " + std::to_string(executed) + ": they differ only at the run's own end";
    uint64_t alike = 0;
    uint64_t differing = executed;
    while (differing - alike > 1) {
        const uint64_t middle = alike + (differing - alike) / 2;
        (differenceAtCount(input, choice, reference, path, middle).empty() ? alike : differing) = middle;
    }
    return "first with a count of " + std::to_string(differing) + ": " +
           differenceAtCount(input, choice, reference, path, differing);
}

void checkPath(Input input, const RunChoice& choice, const Reference& reference, const Rig& steps,
               const ReferenceRun& expected, const RunPath& path, uint64_t count) {
    Rig rig(input, choice, path.line, path.history);
    const RunResult result = runPath(rig, choice, path, count);
    const std::string difference = outcomeDifference(rig, result, steps, expected);
    if (difference.empty()) return;
    // Told before the search for the first count, which runs both again and again.
    tell(timing(choice) + " " + path.name + " differs from the single steps in " + difference + ", after " +
         std::to_string(result.executed) + " instructions (the single steps: " +
         std::to_string(expected.result.executed) + ")");
    const uint64_t furthest = std::min(count, std::max(result.executed, expected.result.executed));
    fault(timing(choice) + " " + path.name + ": " + firstDifference(input, choice, reference, path, furthest));
}

// Addresses the single steps went through, from their trace, picked by the
// input: breakpoints there are met. None of those given as besides.
std::vector<uint16_t> tracedAddresses(const Machine& m, uint64_t executed, uint8_t pick, std::size_t n,
                                      std::span<const uint16_t> besides) {
    std::vector<uint16_t> addresses;
    const uint64_t held = std::min<uint64_t>(executed, TraceBuffer::size);
    for (std::size_t k = 0; k < n && held > 0; ++k) {
        // Not the last instruction, so that a search back has more to do than one step.
        const uint64_t back = (uint64_t{pick} * 37 + (k + 1) * 101) % held;
        const uint16_t address = m.trace.entries[(m.trace.next - 1 - back) & (TraceBuffer::size - 1)];
        if (std::ranges::find(besides, address) == besides.end() &&
            std::ranges::find(addresses, address) == addresses.end())
            addresses.push_back(address);
    }
    return addresses;
}

std::vector<uint16_t> joined(std::span<const uint16_t> a, std::span<const uint16_t> b) {
    std::vector<uint16_t> all(a.begin(), a.end());
    all.insert(all.end(), b.begin(), b.end());
    return all;
}

StateCondition conditionOn(uint8_t subject, uint8_t index, ValueCondition test) {
    constexpr std::array<ConditionSubject, 8> subjects{ConditionSubject::A,   ConditionSubject::B,
                                                       ConditionSubject::Psw, ConditionSubject::Sp,
                                                       ConditionSubject::Dpl, ConditionSubject::Dph,
                                                       ConditionSubject::Register, ConditionSubject::InternalByte};
    return StateCondition{subjects[subject & 0x07], index, test};
}

// The never-meeting watchpoint, and at each address given a breakpoint whose
// condition never holds or whose hit count no run reaches.
StopConditions neverStopping(const RunChoice& choice, std::span<const uint16_t> at) {
    StopConditions conditions;
    conditions.watchpoints.push_back(choice.neverMeeting);
    for (const uint16_t address : at) {
        BreakpointCondition breakpoint;
        breakpoint.address = address;
        if (choice.neverStopsByCount) {
            breakpoint.hitCount = std::numeric_limits<uint32_t>::max();
        } else {
            breakpoint.condition = conditionOn(choice.traced, static_cast<uint8_t>(choice.neverMeeting.address),
                                               neverTrue(choice.traced >> 3));
        }
        conditions.breakpoints.push_back(breakpoint);
    }
    return conditions;
}

// The watchpoint that may meet, and at the address given a breakpoint whose
// condition may hold, from its first, second, third or fourth time on.
StopConditions mayStop(const RunChoice& choice, uint16_t at) {
    StopConditions conditions;
    conditions.watchpoints.push_back(choice.mayMeet);
    BreakpointCondition breakpoint;
    breakpoint.address = at;
    breakpoint.condition =
        conditionOn(choice.traced, static_cast<uint8_t>(choice.mayMeet.address),
                    ValueCondition{ValueTest::AnyBitOf, static_cast<uint8_t>(0x11 << (choice.traced & 3))});
    breakpoint.hitCount = 1 + (choice.traced >> 6);
    conditions.breakpoints.push_back(breakpoint);
    return conditions;
}

RunResult fullSpeed(Rig& rig, const RunLimits& limits) { return runInstructions(*rig.machine, limits); }

// runStepped, its afterStep seeing each executed instruction where the trace recorded it.
RunResult stepped(Rig& rig, const RunLimits& limits) {
    const Machine& m = *rig.machine;
    uint64_t seen = 0;
    bool atTrace = true;
    const RunResult result = runStepped(*rig.machine, limits, [&](uint16_t start, const std::array<uint8_t, 3>&) {
        ++seen;
        atTrace = atTrace && m.trace.entries[(m.trace.next - 1) & (TraceBuffer::size - 1)] == start;
    });
    if (seen != result.executed || !atTrace)
        fault("runStepped's afterStep saw " + std::to_string(seen) + " instructions of " +
              std::to_string(result.executed) + (atTrace ? "" : ", not all at the trace's address"));
    return result;
}

RunResult watched(Rig& rig, const RunLimits& limits) {
    return runWatched(*rig.machine, limits, rig.conditions, rig.hit);
}

RunResult historyPieces(Rig& rig, const RunLimits& limits) {
    return rig.history->run(*rig.machine, rig.counters(), limits);
}

RunResult historyWatchedPieces(Rig& rig, const RunLimits& limits) {
    return rig.history->run(*rig.machine, rig.counters(), limits, [&rig](Machine& m, const RunLimits& piece) {
        return runWatched(m, piece, rig.conditions, rig.hit);
    });
}


// The paths given, each held to the single steps with the same count.
void checkPaths(Input input, const RunChoice& choice, const Reference& reference, const Rig& steps,
                const ReferenceRun& expected, std::span<const RunPath> paths, uint64_t count) {
    for (const RunPath& path : paths) checkPath(input, choice, reference, steps, expected, path, count);
}

// The serial line as batch mode has it, the plain breakpoints: every path
// with the stops of the plain run, the watched ones given stops that never
// come besides.
void checkPlainStops(Input input, const RunChoice& choice) {
    const Reference reference{LineKind::Live, choice.breakpoints, {}};
    const RunPath full{"runInstructions", LineKind::Live, false, choice.breakpoints, {}, fullSpeed};
    if (choice.pathCount != choice.maxInstructions) {
        Rig steps(input, choice, reference.line);
        const ReferenceRun expected = runReference(steps, choice, reference, choice.maxInstructions);
        checkPaths(input, choice, reference, steps, expected, {&full, 1}, choice.maxInstructions);
    }
    Rig steps(input, choice, reference.line);
    const ReferenceRun expected = runReference(steps, choice, reference, choice.pathCount);
    const std::vector<uint16_t> extra =
        tracedAddresses(*steps.machine, expected.result.executed, choice.traced, 2, choice.breakpoints);
    const std::vector<uint16_t> withExtra = joined(choice.breakpoints, extra);
    const StopConditions never = neverStopping(choice, extra);

    std::vector<RunPath> paths{{"runStepped", LineKind::Live, false, choice.breakpoints, {}, stepped}};
    if (choice.pathCount == choice.maxInstructions) paths.push_back(full);
    if (choice.asks(Path::WatchedNeverMeeting))
        paths.push_back({"runWatched (stops that never come)", LineKind::Live, false, withExtra, never, watched});
    if (choice.asks(Path::HistoryPieces))
        paths.push_back({"RunHistory::run in pieces", LineKind::Live, true, choice.breakpoints, {}, historyPieces});
    if (choice.asks(Path::HistoryWatchedPieces))
        paths.push_back({"RunHistory::run in watched pieces (stops that never come)", LineKind::Live, true, withExtra,
                         never, historyWatchedPieces});
    checkPaths(input, choice, reference, steps, expected, paths, choice.pathCount);
}

// A watchpoint that may meet and a breakpoint condition that may hold: the
// watched run, whole and in the history's pieces, stops where the single
// steps that watch every access stop.
void checkWatchpointMeets(Input input, const RunChoice& choice) {
    // Where the plain run goes, for the conditional breakpoint.
    std::vector<uint16_t> at;
    {
        Rig plain(input, choice, LineKind::Live);
        const ReferenceRun run =
            runReference(plain, choice, {LineKind::Live, choice.breakpoints, {}}, choice.pathCount);
        at = tracedAddresses(*plain.machine, run.result.executed, choice.traced, 1, {});
    }
    const StopConditions conditions = mayStop(choice, at.empty() ? uint16_t{0} : at.front());
    const Reference reference{LineKind::Live, joined(choice.breakpoints, at), conditions};
    Rig steps(input, choice, reference.line);
    const ReferenceRun expected = runReference(steps, choice, reference, choice.pathCount);
    const RunPath paths[] = {
        {"runWatched (a watchpoint that may meet)", LineKind::Live, false, reference.breakpoints, conditions, watched},
        {"RunHistory::run in watched pieces (a watchpoint that may meet)", LineKind::Live, true, reference.breakpoints,
         conditions, historyWatchedPieces},
    };
    checkPaths(input, choice, reference, steps, expected, paths, choice.pathCount);
}

// The history with typed keys, as the screen records it: recorded, gone back
// into, run forward again, gone forward by the record, searched back.
class RecordCheck {
public:
    RecordCheck(Input input, const RunChoice& choice) : input_(input), choice_(choice) {}

    void run() {
        // The single steps once: where the run ends, and the pc after each instruction.
        Rig steps(input_, choice_, LineKind::Typed);
        const ReferenceRun plain =
            runSingleSteps(steps, choice_, choice_.pathCount, {choice_.breakpoints, nullptr, true, {}});

        Rig rig(input_, choice_, LineKind::Typed, true);
        const RunLimits limits = choice_.limits(choice_.breakpoints, choice_.pathCount);
        const RunResult first = rig.run([&](Rig& r) { return historyPieces(r, limits); });
        expect("RunHistory::run recording typed keys", outcomeDifference(rig, first, steps, plain), first.executed);
        const uint64_t end = first.executed;
        if (end == 0) return;
        Machine atEnd(choice_.overlapped);
        restoreMachine(atEnd, captureMachine(*rig.machine));
        const PortCounters portAtEnd = rig.counters().get();
        const std::vector<uint8_t> sent = rig.line ? rig.line->sent() : std::vector<uint8_t>{};

        // Where to go back to, and where the search back must stop: the last
        // instruction before the end that left the pc on a searched address.
        const uint64_t oldest = rig.history->oldest();
        const uint64_t back = oldest + (end - oldest) * choice_.backTo / 256;
        const std::vector<uint16_t> searched =
            joined(choice_.breakpoints, tracedAddresses(*steps.machine, end, choice_.traced, 3, choice_.breakpoints));
        const AddressMarks marks(searched);
        std::optional<uint64_t> lastHit;
        for (uint64_t c = end - 1; c > oldest && !lastHit; --c)
            if (marks.has(plain.pcs[c - 1])) lastHit = c;
        // The single steps again, keeping the machine at those counts (at the
        // oldest when there is no breakpoint to go back to).
        const uint64_t hitOrOldest = lastHit.value_or(oldest);
        Rig again(input_, choice_, LineKind::Typed);
        const ReferenceRun kept = runSingleSteps(again, choice_, std::max(back, hitOrOldest) + 1,
                                                 {choice_.breakpoints, nullptr, false, {back, hitOrOldest}});
        if (kept.captureAt(back) == nullptr || kept.captureAt(hitOrOldest) == nullptr)
            fault(timing(choice_) + " single steps: a second run of them ended before the first one did");
        const Capture& atBack = *kept.captureAt(back);
        const Capture& atHit = *kept.captureAt(hitOrOldest);

        rig.moveTo(back);
        expectAt("RunHistory::moveTo back", rig, atBack, back);

        // Forward again with no keys typed: the record gives them. A run the
        // poll ended goes on to the count instead.
        if (rig.line) rig.line->stopTyping();
        const bool toCount = first.stop == RunStop::UserStop;
        const uint64_t budget = toCount ? end - back : choice_.pathCount - back;
        const RunResult forward =
            rig.run([&](Rig& r) { return historyPieces(r, choice_.limits(choice_.breakpoints, budget)); });
        expect("RunHistory::run forward again",
               resultDifference(forward, RunResult{toCount ? RunStop::Count : first.stop, end - back}), end);
        expect("RunHistory::run forward again", machineDifference(*rig.machine, atEnd), end);
        expect("RunHistory::run forward again", portDifference(rig.counters().get(), portAtEnd), end);
        if (rig.line) {
            const std::vector<uint8_t>& resent = rig.line->sent();
            const auto from = static_cast<std::ptrdiff_t>(atBack.port.written);
            if (resent.size() != sent.size() + (sent.size() - atBack.port.written) ||
                !std::equal(resent.begin() + static_cast<std::ptrdiff_t>(sent.size()), resent.end(),
                            sent.begin() + from))
                expect("RunHistory::run forward again", "the bytes sent again", end);
        }

        rig.moveTo(back);
        expectAt("RunHistory::moveTo back a second time", rig, atBack, back);
        rig.moveTo(end);
        expect("RunHistory::moveTo forward by the record", restoredDifference(*rig.machine, atEnd), end);
        expect("RunHistory::moveTo forward by the record", portDifference(rig.counters().get(), portAtEnd), end);

        rig.history->sync(*rig.machine, rig.counters().get());
        const auto found = rig.history->backToBreakpoint(*rig.machine, rig.counters(), searched);
        expectFound("RunHistory::backToBreakpoint", found, lastHit.has_value(), rig, atHit);

        // The search through the watched pieces, its stops that never come at
        // more of the addresses run through.
        const std::vector<uint16_t> extra =
            tracedAddresses(*steps.machine, end, static_cast<uint8_t>(choice_.traced ^ 0x55), 2, searched);
        StopConditions never = neverStopping(choice_, extra);
        std::optional<WatchHit> hit;
        rig.moveTo(end);
        rig.history->sync(*rig.machine, rig.counters().get());
        const auto foundWatched = rig.history->backToBreakpoint(
            *rig.machine, rig.counters(), joined(searched, extra),
            [&](Machine& m, const RunLimits& piece) { return runWatched(m, piece, never, hit); });
        expectFound("RunHistory::backToBreakpoint through watched pieces (stops that never come)", foundWatched,
                    lastHit.has_value(), rig, atHit);
    }

private:
    static std::string portDifference(const PortCounters& a, const PortCounters& b) {
        if (a.written != b.written) return against("the port's count of bytes written", a.written, b.written);
        if (a.keysDelivered != b.keysDelivered)
            return against("the count of keys delivered", a.keysDelivered, b.keysDelivered);
        return {};
    }
    void expect(const std::string& path, const std::string& difference, uint64_t count) const {
        if (difference.empty()) return;
        fault(timing(choice_) + " " + path + " differs from the single steps in " + difference + ", at count " +
              std::to_string(count));
    }
    // A machine the history put back, against the single steps'.
    std::string restoredDifference(const Machine& restored, const Machine& expected) const {
        return machineDifference(restored, expected);
        Machine a(choice_.overlapped);
        Machine b(choice_.overlapped);
        restoreMachine(a, captureMachine(restored));
        restoreMachine(b, captureMachine(expected));
        syncTimers(a, a.timed.cycles);
        syncTimers(b, b.timed.cycles);
        return machineDifference(a, b);
    }
    void expectAt(const std::string& path, Rig& rig, const Capture& capture, uint64_t count) const {
        if (rig.history->now() != count) expect(path, against("the history's count", rig.history->now(), count), count);
        expect(path, restoredDifference(*rig.machine, *capture.machine), count);
        expect(path, portDifference(rig.counters().get(), capture.port), count);
    }
    void expectFound(const std::string& path, const std::optional<RunStop>& found, bool hit, Rig& rig,
                     const Capture& at) const {
        if (found != (hit ? std::optional<RunStop>(RunStop::Breakpoint) : std::nullopt))
            expect(path,
                   std::string(found ? "a stop " + stopName(*found) : "no stop") + " where the single steps have " +
                       (hit ? "a breakpoint" : "none"),
                   at.count);
        expectAt(path, rig, at, at.count);
    }

    Input input_;
    const RunChoice& choice_;
};

}  // namespace
}  // namespace tarno::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace tarno::fuzz;
    if (size > 0x10000) return -1;
    const Input input(data, size);
    const RunChoice choice = choiceFor(input);
    checkPlainStops(input, choice);
    if (choice.asks(Path::WatchpointMeets)) checkWatchpointMeets(input, choice);
    if (choice.asks(Path::HistoryRecord)) RecordCheck(input, choice).run();
    return 0;
}

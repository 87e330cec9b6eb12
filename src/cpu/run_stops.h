#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Every way a run ends, in one table that the run loop, the single steps, the
// A command, batch mode (its names and exit statuses), the README's list and
// the lockstep test all read. Adding a stop: a value here, a row in
// runStops, the test after an instruction in stopAfterInstruction (or the
// outside cause that batch mode turns a UserStop into), and a test that
// reaches it.

namespace tarno {

// The run loop's own stops come first; it ends every other way by UserStop,
// which batch mode turns into the outside stop that caused it.
enum class RunStop : uint8_t {
    UndefinedOpcode,
    UserStop,
    Count,
    Breakpoint,
    SelfLoop,
    Watchpoint,
    InputEnded,
    Interrupted,
    DeviceFailed,
};

struct RunStopFacts {
    RunStop stop;
    // The batch report's name, the one scripts match on; empty for UserStop,
    // which batch mode always names by its cause.
    std::string_view batchName;
    std::string_view endsTheRun;
    // Returned by the run loop and runStepped (the rest: the watched run's
    // own, runWatched in watched_run.h, and batch mode's refinements of UserStop).
    bool fromTheLoop;
    // Batch mode's exit status after such a stop; a signal adds its number.
    int exitStatus;
};

inline constexpr std::array<RunStopFacts, 9> runStops{{
    {RunStop::UndefinedOpcode, "undefined-opcode", "the undefined opcode A5, not counted as executed", true, 0},
    {RunStop::UserStop, "", "the key request answered stop (Esc, a signal, a device that failed)", true, 0},
    {RunStop::Count, "count", "the instruction count reached", true, 0},
    {RunStop::Breakpoint, "breakpoint", "a breakpoint at the pc an instruction left", true, 0},
    {RunStop::SelfLoop, "self-loop", "a jump to its own address", true, 0},
    {RunStop::Watchpoint, "watchpoint", "an access that meets a watchpoint, by the instruction just run", false, 0},
    {RunStop::InputEnded, "input-ended", "standard input ended, and the program can only wait for it", false, 0},
    {RunStop::Interrupted, "interrupted", "a signal that would end the process", false, 128},
    {RunStop::DeviceFailed, "device-failed", "a serial device failed during the run", false, 3},
}};

constexpr bool runStopsInOrder() {
    bool loopStopsSoFar = true;
    for (std::size_t i = 0; i < runStops.size(); ++i) {
        if (static_cast<std::size_t>(runStops[i].stop) != i) return false;
        if (runStops[i].fromTheLoop && !loopStopsSoFar) return false;
        loopStopsSoFar = runStops[i].fromTheLoop;
    }
    return true;
}
static_assert(runStopsInOrder(), "one row per RunStop, in its order, the loop's own stops first");

constexpr const RunStopFacts& runStopFacts(RunStop stop) { return runStops[static_cast<std::size_t>(stop)]; }

// How many of the stops the run loop itself returns: RunStop values below it.
inline constexpr std::size_t loopStopCount = [] {
    std::size_t count = 0;
    for (const RunStopFacts& row : runStops) count += row.fromTheLoop ? 1 : 0;
    return count;
}();

// The tests after an executed instruction, in the one order every run makes
// them: the count, then a watchpoint the instruction met (only a watched
// run has any), then a breakpoint at the new pc, then a jump to itself.
// The key request comes after them, before the next instruction begins
// (served there so that the poll sees the machine between two instructions).
// Gives false when the run goes on, and otherwise sets stop.
struct AfterInstruction {
    bool countReached;
    bool atBreakpoint;
    bool jumpedToItself;
    bool metWatchpoint = false;
};
[[gnu::always_inline]] constexpr bool stopAfterInstruction(const AfterInstruction& after, RunStop& stop) {
    if (after.countReached) {
        stop = RunStop::Count;
    } else if (after.metWatchpoint) {
        stop = RunStop::Watchpoint;
    } else if (after.atBreakpoint) {
        stop = RunStop::Breakpoint;
    } else if (after.jumpedToItself) {
        stop = RunStop::SelfLoop;
    } else {
        return false;
    }
    return true;
}

}  // namespace tarno

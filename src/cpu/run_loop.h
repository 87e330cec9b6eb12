#pragma once
#include "cpu/cycle.h"
#include "cpu/memory_access.h"
#include "cpu/stop_conditions.h"

namespace tarno {

struct Untimed;
struct Timed;
struct PlainAccess;
struct ObservedAccess;

// What a watched run watches; a plain run nothing.
struct RunWatch {
    StopConditions* conditions = nullptr;      // the breakpoints' conditions and hit counts
    MemoryAccessObserver* observer = nullptr;  // told of the marked accesses (observed runs)
    const AccessMarks* marks = nullptr;
    const bool* met = nullptr;                 // set by the observer when an access stops the run
};

// The threaded full-speed loop (its page: run_loop.cpp), in either timing
// and with plain or observed accesses; runInstructions and the watched run
// call it on the loop's own stack.
template <class Timing, class Access>
RunResult runLoop(Machine& m, const RunLimits& limits, const RunWatch& watch);

extern template RunResult runLoop<Untimed, PlainAccess>(Machine&, const RunLimits&, const RunWatch&);
extern template RunResult runLoop<Timed, PlainAccess>(Machine&, const RunLimits&, const RunWatch&);
extern template RunResult runLoop<Untimed, ObservedAccess>(Machine&, const RunLimits&, const RunWatch&);
extern template RunResult runLoop<Timed, ObservedAccess>(Machine&, const RunLimits&, const RunWatch&);

// The plain loop of the machine's timing.
RunResult runLoop(Machine& m, const RunLimits& limits);

}  // namespace tarno

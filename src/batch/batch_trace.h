#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cpu/cycle.h"
#include "cpu/watched_run.h"
#include "cpu/state.h"

namespace tarno {

// One executed instruction as the trace shows it: where it stood, its bytes
// as they were when it ran, and A, PSW and SP after it.
struct TraceStep {
    uint16_t pc;
    std::array<uint8_t, 3> bytes;
    uint8_t a;
    uint8_t psw;
    uint8_t sp;
};

// Turns steps into lines in the code window's layout: address, bytes,
// instruction, breakpoint mark; then "A=.. PSW=.. SP=..".
class TraceFormatter {
public:
    explicit TraceFormatter(std::span<const uint16_t> breakpoints);
    std::string line(const TraceStep& step);

private:
    std::vector<uint16_t> breakpoints_;
    // The step's bytes are put here at its address for the disassembler, so
    // that a line shows the code that ran, whatever the program did to it
    // since. Taken at the first line: a run without a trace never needs it.
    std::unique_ptr<MemoryBlock> scratch_;
};

// The last steps, as many as asked for, oldest first when read.
class TraceRing {
public:
    explicit TraceRing(std::size_t capacity) : capacity_(capacity) {}
    void add(const TraceStep& step);
    template <typename F>
    void forEach(F&& visit) const {
        const std::size_t start = steps_.size() < capacity_ ? 0 : next_;
        for (std::size_t i = 0; i < steps_.size(); ++i) visit(steps_[(start + i) % steps_.size()]);
    }

private:
    std::size_t capacity_;
    std::vector<TraceStep> steps_;
    std::size_t next_ = 0;
};

// The full-speed loop's stops, taken one instruction at a time with every
// executed instruction handed to the record: the path taken only when a trace
// is asked for, so that a run without one pays nothing. Bracketed by
// beginRun and endRun like runInstructions.
RunResult runTraced(Machine& m, const RunLimits& limits, const std::function<void(const TraceStep&)>& record);

// The watched run (watched_run.h), each executed instruction handed to the
// record when there is one.
RunResult runWatchedTraced(Machine& m, const RunLimits& limits, StopConditions& conditions,
                           std::optional<WatchHit>& hit, const std::function<void(const TraceStep&)>& record);

}  // namespace tarno

/*
 * Builds a TraceStep from the machine's registers for each executed instruction, and turns such
 * steps into text. The two run functions only wrap a stepping loop and pass each step to the
 * caller's record, so that formatting it at once or keeping it for later is the record's choice.
 */
#include "batch/batch_trace.h"

#include <algorithm>

#include "console/escape_controls.h"
#include "console/format.h"
#include "cpu/addressing.h"
#include "views/code_line.h"

namespace tarno {

TraceFormatter::TraceFormatter(std::span<const uint16_t> breakpoints, const ProgramSymbols* symbols)
    : breakpoints_(breakpoints.begin(), breakpoints.end()), symbols_(symbols) {}

std::string TraceFormatter::line(const TraceStep& step) {
    if (!scratch_) scratch_ = std::make_unique<MemoryBlock>();
    // The cast wraps the address at 64K: for a step at FFFF the second and third bytes go to 0000
    // and 0001.
    for (uint16_t i = 0; i < step.bytes.size(); ++i) (*scratch_)[static_cast<uint16_t>(step.pc + i)] = step.bytes[i];
    const bool marked = std::ranges::find(breakpoints_, step.pc) != breakpoints_.end();
    // A label stands on a line of its own, so that every instruction line
    // keeps its bytes for whoever reads the trace by its columns.
    std::string out;
    if (symbols_ != nullptr)
        if (const CodeLabel* label = labelAt(*symbols_, step.pc)) out = label->name + ":\n";
    out += codeLine(*scratch_, step.pc, marked, symbols_, false).text;
    out += format(" A=%02x PSW=%02x SP=%02x\n", step.a, step.psw, step.sp);
    // The names come from the program's symbol files.
    return symbols_ != nullptr ? escapeControlsInLines(out) : out;
}

void TraceRing::add(const TraceStep& step) {
    // Without this test a capacity of 0 would reach the modulo below and divide by zero.
    if (capacity_ == 0) return;
    if (steps_.size() < capacity_) {
        steps_.push_back(step);
        return;
    }
    // Once full, next_ is the oldest step. With a capacity of 3 the fourth step replaces slot 0
    // and next_ becomes 1, where forEach then starts reading.
    steps_[next_] = step;
    next_ = (next_ + 1) % capacity_;
}

RunResult runTraced(Machine& m, const RunLimits& limits, const std::function<void(const TraceStep&)>& record) {
    return runStepped(m, limits, [&](uint16_t start, const std::array<uint8_t, 3>& bytes) {
        record(TraceStep{start, bytes, m.cpu.a, composePsw(m), m.cpu.sp});
    });
}

RunResult runWatchedTraced(Machine& m, const RunLimits& limits, StopConditions& conditions,
                           std::optional<WatchHit>& hit, const std::function<void(const TraceStep&)>& record) {
    // An empty std::function throws when called, so no callback is handed over in that case.
    if (!record) return runWatched(m, limits, conditions, hit);
    return runWatched(m, limits, conditions, hit, [&](uint16_t start, const std::array<uint8_t, 3>& bytes) {
        record(TraceStep{start, bytes, m.cpu.a, composePsw(m), m.cpu.sp});
    });
}

}  // namespace tarno

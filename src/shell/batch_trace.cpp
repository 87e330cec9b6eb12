/*
 * Runs a program one instruction at a time, handing a record of each completed step to a callback,
 * and offers a formatter and a ring to use on such records. A record joins the address and code
 * bytes from before the step with the registers from after it. The formatter turns it into a line
 * of text, while the ring keeps the latest ones up to its capacity.
 */
#include "shell/batch_trace.h"

#include <algorithm>
#include <bitset>
#include <limits>

#include "console/format.h"
#include "cpu/addressing.h"
#include "views/code_line.h"

namespace tarno {

TraceFormatter::TraceFormatter(std::span<const uint16_t> breakpoints)
    : breakpoints_(breakpoints.begin(), breakpoints.end()) {}

std::string TraceFormatter::line(const TraceStep& step) {
    // The code line is built from a whole memory block, so the step's bytes are placed at their
    // own addresses in a scratch block, made on first use and kept for later lines.
    if (!scratch_) scratch_ = std::make_unique<MemoryBlock>();
    for (uint16_t i = 0; i < step.bytes.size(); ++i) (*scratch_)[static_cast<uint16_t>(step.pc + i)] = step.bytes[i];
    const bool marked = std::ranges::find(breakpoints_, step.pc) != breakpoints_.end();
    std::string out = codeLine(*scratch_, step.pc, marked).text;
    out += format(" A=%02x PSW=%02x SP=%02x\n", step.a, step.psw, step.sp);
    return out;
}

void TraceRing::add(const TraceStep& step) {
    if (capacity_ == 0) return;
    if (steps_.size() < capacity_) {
        steps_.push_back(step);
        return;
    }
    // Once the ring is full, next_ marks the oldest step. With capacity 3 and next_ at 0, the
    // fourth step replaces slot 0 and next_ becomes 1.
    steps_[next_] = step;
    next_ = (next_ + 1) % capacity_;
}

RunResult runTraced(Machine& m, const RunLimits& limits, const std::function<void(const TraceStep&)>& record) {
    const uint64_t limit =
        limits.maxInstructions != 0 ? limits.maxInstructions : std::numeric_limits<uint64_t>::max();
    std::bitset<0x10000> breakpoints;
    for (const uint16_t address : limits.breakpoints) breakpoints.set(address);
    const MemoryBlock& program = *m.program;
    uint64_t executed = 0;
    for (;;) {
        const uint16_t start = m.cpu.pc;
        // The bytes are copied before the step, since the instruction may itself change program
        // memory. Addresses wrap from FFFF to 0000.
        TraceStep step{start,
                       {program[start], program[static_cast<uint16_t>(start + 1)],
                        program[static_cast<uint16_t>(start + 2)]},
                       0, 0, 0};
        const StepOutcome outcome = stepInstruction(m);
        // A step that ends in either of these two ways is neither counted nor recorded.
        if (outcome == StepOutcome::UserStop) return {RunStop::UserStop, executed};
        if (outcome == StepOutcome::UndefinedOpcode) return {RunStop::UndefinedOpcode, executed};
        ++executed;
        step.a = m.cpu.a;
        step.psw = composePsw(m);
        step.sp = m.cpu.sp;
        record(step);
        if (executed == limit) return {RunStop::Count, executed};
        // Tested on the PC after a step, so a run that starts on a breakpoint still executes the
        // instruction there.
        if (!limits.breakpoints.empty() && breakpoints.test(m.cpu.pc)) return {RunStop::Breakpoint, executed};
        if (limits.stopOnSelfLoop && m.cpu.pc == start && isJumpToSelf(program[start])) return {RunStop::SelfLoop, executed};
    }
}

}  // namespace tarno

#pragma once
#include "cpu/state.h"

namespace tarno {

// The registers of a Machine copied into a local record for the length of a
// run or a step. Held there, out of reach of the byte stores into the memory
// arrays, the compiler can keep them in host registers; store() hands them back.
// The operand paths accept either this or the Machine itself.
struct RunningCore {
    explicit RunningCore(Machine& m)
        : machine(m),
          iram(m.iram),
          sfr(m.sfr),
          program(m.program),
          external(m.external),
          hardwareEmulation(m.hardwareEmulation) {
        // From a count of 0, reload takes the trace index as the first slot.
        reload();
    }

    // Field by field rather than as aggregates, which lets the compiler give
    // each register a host register of its own.
    [[gnu::always_inline]] void store() const {
        machine.cpu.a = cpu.a;
        machine.cpu.b = cpu.b;
        machine.cpu.psw = cpu.psw;
        machine.cpu.sp = cpu.sp;
        machine.cpu.dptr = cpu.dptr;
        machine.cpu.pc = cpu.pc;
        machine.flags.cy = flags.cy;
        machine.flags.ac = flags.ac;
        machine.flags.ov = flags.ov;
        machine.trace.next = static_cast<uint16_t>(slot & traceMask);
    }
    [[gnu::always_inline]] void reload() {
        cpu.a = machine.cpu.a;
        cpu.b = machine.cpu.b;
        cpu.psw = machine.cpu.psw;
        cpu.sp = machine.cpu.sp;
        cpu.dptr = machine.cpu.dptr;
        cpu.pc = machine.cpu.pc;
        flags.cy = machine.flags.cy;
        flags.ac = machine.flags.ac;
        flags.ov = machine.flags.ov;
        // A callee may have moved the trace index; the count stays as it was.
        // Without a branch: this is inlined at every call out of the core.
        const uint64_t executed = executedSince();
        slot = machine.trace.next;
        lapBase = executed - slot;
        // Whatever the callee did (armed the key request, say), the run
        // loop looks again before the next instruction.
        checkpoint = slot;
    }

    // Instructions begun since the start of the run (or of the step).
    [[gnu::always_inline]] uint64_t executedSince() const { return lapBase + slot; }
    // The trace record of an instruction begun. The run loop leaves the wrap
    // of the ring to its checkpoints; a single step wraps at once.
    [[gnu::always_inline]] void recordTrace() {
        machine.trace.entries[slot] = cpu.pc;
        ++slot;
    }
    [[gnu::always_inline]] void wrapTrace() {
        if (slot == TraceBuffer::size) {
            slot = 0;
            lapBase += TraceBuffer::size;
        }
    }

    Machine& machine;
    CpuState cpu;
    ArithmeticFlags flags;
    // slot is the trace slot of the next instruction, and lapBase + slot the
    // number of instructions begun so far (lapBase wraps below zero at the
    // start, as the ring's index does not start at 0). So the one increment
    // of the trace store counts too, and the run loop's one compare, of slot
    // against checkpoint, stands for the count, the key poll and the ring's wrap.
    static constexpr uint64_t traceMask = TraceBuffer::size - 1;
    uint64_t slot = 0;
    uint64_t lapBase = 0;
    uint64_t checkpoint = 0;  // slot at which the run loop looks at its stops
    InternalRam& iram;
    SfrFile& sfr;
    MemoryBlock* program;
    MemoryBlock* external;
    bool hardwareEmulation;
};

// An out-of-line call (serial port, hardware link) made from an operand path.
// From a RunningCore the registers are handed back to the Machine for the call
// and taken up again afterwards, so that the callee sees the machine as it
// stands and may change it.
struct MachineCall {
    Machine& machine;
};

class RunningCall {
public:
    [[gnu::always_inline]] explicit RunningCall(RunningCore& core) : machine(core.machine), core_(core) {
        core_.store();
    }
    [[gnu::always_inline]] ~RunningCall() { core_.reload(); }
    RunningCall(const RunningCall&) = delete;
    RunningCall& operator=(const RunningCall&) = delete;

    Machine& machine;

private:
    RunningCore& core_;
};

[[gnu::always_inline]] inline MachineCall callOut(Machine& m) { return MachineCall{m}; }
[[gnu::always_inline]] inline RunningCall callOut(RunningCore& core) { return RunningCall(core); }

}  // namespace tarno

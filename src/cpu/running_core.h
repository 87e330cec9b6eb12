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
        serial = m.trace.next;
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
        machine.trace.next = static_cast<uint16_t>(serial & traceMask);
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
        // A callee that moved the trace index moves the serial with it; the
        // instruction count, kept relative to countOrigin, is not changed.
        const uint64_t moved = (machine.trace.next - serial) & traceMask;
        serial += moved;
        countOrigin += moved;
        limitSerial += moved;
        // Whatever the callee did (armed the key request, say), the run
        // loop looks again before the next instruction.
        checkpoint = serial;
    }

    // Instructions begun since countOrigin was set.
    uint64_t executedSince() const { return serial - countOrigin; }

    Machine& machine;
    CpuState cpu;
    ArithmeticFlags flags;
    // One serial number per instruction begun: its low bits are the trace
    // slot, and differences of it count instructions.
    static constexpr uint64_t traceMask = TraceBuffer::size - 1;
    uint64_t serial = 0;
    uint64_t countOrigin = 0;                     // serial at the start of the run
    uint64_t limitSerial = ~uint64_t{0};          // serial at which the count runs out
    uint64_t checkpoint = 0;                      // serial at which the run loop looks at its stops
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

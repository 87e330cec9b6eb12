#pragma once
#include "cpu/code_address.h"
#include "cpu/state.h"

namespace tarno {

// CpuState as a run holds it: the pc is a CodeAddress, which may stand past
// FFFF until the next opcode fetch (see ProgramStore). B, which
// only MUL, DIV and a few moves use, stays in the machine, which leaves the
// host registers to the others.
struct RunningRegisters {
    uint8_t a = 0x00;
    uint8_t& b;
    uint8_t psw = 0x00;
    uint8_t sp = 0x07;
    uint16_t dptr = 0x0000;
    CodeAddress pc = uint16_t{0x0000};
};

// CY as a run holds it; AC and OV, written by every addition and
// subtraction but read only with PSW, stay in the machine like B.
struct RunningFlags {
    bool cy = false;
    bool& ac;
    bool& ov;
};

// The registers of a Machine copied into a local record for the length of a
// run or a step. Held there, out of reach of the byte stores into the memory
// arrays, the compiler can keep them in host registers; store() hands them back.
// The operand paths accept either this or the Machine itself.
struct RunningCore {
    explicit RunningCore(Machine& m)
        : machine(m),
          cpu{.b = m.cpu.b},
          flags{false, m.flags.ac, m.flags.ov},
          iram(m.iram),
          sfr(m.sfr),
          program(&m.programStore.bytes),
          external(m.external),
          hardwareEmulation(m.hardwareEmulation) {
        reload();
    }

    // Field by field rather than as aggregates, which lets the compiler give
    // each register a host register of its own. The trace is not part of it:
    // no callee reads it, and each loop keeps it in its own way.
    [[gnu::always_inline]] void store() const {
        machine.cpu.a = cpu.a;
        machine.cpu.psw = cpu.psw;
        machine.cpu.sp = cpu.sp;
        machine.cpu.dptr = cpu.dptr;
        machine.cpu.pc = cpu.pc.address();
        machine.flags.cy = flags.cy;
    }
    [[gnu::always_inline]] void reload() {
        cpu.a = machine.cpu.a;
        cpu.psw = machine.cpu.psw;
        cpu.sp = machine.cpu.sp;
        cpu.dptr = machine.cpu.dptr;
        cpu.pc = machine.cpu.pc;
        flags.cy = machine.flags.cy;
        // Whatever the callee did (armed the key request, say), the run
        // loop looks at its stops before the next instruction.
        checkpoint = slot;
        calledOut = true;
    }

    Machine& machine;
    RunningRegisters cpu;
    RunningFlags flags;
    // The run loop's count: slot indexes its trace records since the last
    // fold into the ring, and lapBase + slot is the number of instructions
    // begun so far. checkpoint is the slot at which it next looks at its
    // stops; calledOut says that an instruction called out of the core.
    uint64_t slot = 0;
    uint64_t lapBase = 0;
    uint64_t checkpoint = 0;
    bool calledOut = false;
    InternalRam& iram;
    SfrFile& sfr;
    MemoryBlock* program;
    MemoryBlock* external;
    // Read from the machine where it is used, like B: the few SFR accesses
    // that test it leave the host register to the running registers.
    const bool& hardwareEmulation;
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

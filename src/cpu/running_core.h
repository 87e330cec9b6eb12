#pragma once
#include "cpu/code_address.h"
#include "cpu/state.h"

namespace tarno {

// CpuState as a run holds it: the pc is a CodeAddress. Why B stays in the
// machine: the run loop's page (run_loop.cpp).
struct RunningRegisters {
    uint8_t a = 0x00;
    uint8_t& b;
    uint8_t psw = 0x00;
    uint8_t sp = 0x07;
    uint16_t dptr = 0x0000;
    CodeAddress pc = uint16_t{0x0000};
};

// CY as a run holds it; AC and OV stay in the machine like B.
struct RunningFlags {
    bool cy = false;
    bool& ac;
    bool& ov;
};

// The registers of a Machine copied into a local record for the length of a
// run or a step; store() hands them back. The operand paths accept either
// this or the Machine itself. How the run loop keeps them in host registers:
// its page (run_loop.cpp).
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

    // Field by field (run_loop.cpp says why). The trace is not part of it:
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
        // The run loop looks at its stops before the next instruction.
        checkpoint = slot;
        calledOut = true;
    }

    Machine& machine;
    RunningRegisters cpu;
    RunningFlags flags;
    // The run loop's count and its next look (the trace fold and the key
    // request on its page, run_loop.cpp).
    uint64_t slot = 0;
    uint64_t lapBase = 0;
    uint64_t checkpoint = 0;
    bool calledOut = false;
    InternalRam& iram;
    SfrFile& sfr;
    MemoryBlock* program;
    MemoryBlock* external;
    // In the machine, like B.
    const bool& hardwareEmulation;
};

// An out-of-line call (serial port, hardware link) made from an operand path.
// From a RunningCore the registers are handed back to the Machine for the call
// and taken up again afterwards (run_loop.cpp's page: the registers).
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

#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "cpu/opcode_table.h"
#include "cpu/run_stops.h"
#include "cpu/state.h"

namespace tarno {

enum class StepOutcome { Executed, UndefinedOpcode, UserStop };

// The byte at pc; pc moves on, from FFFF to 0000. In a run the pc is a
// CodeAddress, which may stand past FFFF until the loop's next opcode fetch
// takes it back.
[[gnu::always_inline]] inline uint8_t fetchByte(Machine& m) {
    const uint8_t byte = (*m.program)[m.cpu.pc];
    m.cpu.pc = static_cast<uint16_t>(m.cpu.pc + 1);
    return byte;
}
template <class Core>
[[gnu::always_inline]] inline uint8_t fetchByte(Core& core) {
    const uint8_t byte = (*core.program)[core.cpu.pc.address()];
    core.cpu.pc.advance();
    return byte;
}

// One instruction: key request, trace record, fetch, dispatch. Needs beginRun first.
StepOutcome stepInstruction(Machine& m);

// Where the count stands among the tests after the instruction that reaches
// it: first, as in every run; or last, so that the stops of that instruction
// are told and the count only when it has none (a piece of a longer run).
enum class CountTest : uint8_t { First, Last };

struct RunLimits {
    uint64_t maxInstructions = 0;           // 0: no limit
    std::span<const uint16_t> breakpoints;  // tested against the new PC after every instruction, never before the first
    bool stopOnSelfLoop = false;            // stop after an SJMP/AJMP/LJMP to its own address has executed once
    CountTest count = CountTest::First;
};

// executed counts the instructions carried out; an A5 met is not one of them.
// stop is one of the loop's own (runStopFacts(stop).fromTheLoop).
struct RunResult {
    RunStop stop;
    uint64_t executed;
};

// The full-speed loop (how it works: the page at the top of run_loop.cpp).
// The caller brackets it with beginRun and endRun. The Machine's cpu and
// flags are up to date for every call out of the core (the key poll, the
// serial port, the hardware link), and with the trace at the return. The key
// request is served before an instruction begins: right after a call out of
// the core, and within 1024 + 65536 instructions when armed from outside (a
// thread, a signal handler). It runs, call-outs and all, on a thread of its
// own with a large stack (callOnOwnStack), the caller waiting.
RunResult runInstructions(Machine& m, const RunLimits& limits);

// The same stops taken one instruction at a time, for runs in which every
// instruction must be seen (the batch trace): after each executed instruction
// afterStep, when given, has its address and its bytes as they were when it
// ran, with the registers as it left them. Bracketed like runInstructions.
using StepObserver = std::function<void(uint16_t start, const std::array<uint8_t, 3>& bytes)>;
RunResult runStepped(Machine& m, const RunLimits& limits, const StepObserver& afterStep);

}  // namespace tarno

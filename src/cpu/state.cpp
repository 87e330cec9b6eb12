/*
 * Builds and resets a Machine, and does the work at both ends of a run. In between, CY, AC and OV
 * live in m.flags.
 */
#include "cpu/state.h"

#include "cpu/addressing.h"
#include "cpu/timed_engine.h"

namespace tarno {

// Members initialise in declaration order, so programStore and dataBlock must stay declared above
// the two pointers taken from them.
Machine::Machine(bool overlapped)
    : dataBlock(overlapped ? nullptr : std::make_unique<MemoryBlock>()),
      program(&programStore.bytes),
      external(overlapped ? &programStore.bytes : dataBlock.get()) {}

void resetProcessor(Machine& m) {
    // When overlapped, both pointers name one array, which is simply cleared twice.
    m.program->fill(0x00);
    m.external->fill(0x00);
    m.iram.fill(0x00);
    m.sfr.bytes.fill(0x00);
    for (uint8_t port : {sfr::P0, sfr::P1, sfr::P2, sfr::P3}) {
        m.sfr.at(port) = 0xFF;
    }
    m.cpu = CpuState{};
    m.flags = ArithmeticFlags{};
    m.trace = TraceBuffer{};
    resetTimedState(m.timed);
}

void requestRunEnd(Machine& m) {
    m.endRunRequest = true;
    m.keyRequest.store(true, std::memory_order_relaxed);
}

void beginRun(Machine& m) {
    // Cleared before the hook runs, so a request armed by onBeginRun survives, while one left from
    // earlier is dropped.
    m.keyRequest.store(false, std::memory_order_relaxed);
    m.endRunRequest = false;
    if (m.hooks.onBeginRun) {
        m.hooks.onBeginRun();
    }
    m.flags.cy = (m.cpu.psw & 0x80) != 0;
    m.flags.ac = (m.cpu.psw & 0x40) != 0;
    m.flags.ov = (m.cpu.psw & 0x04) != 0;
    if (m.timed.on) beginTimedRun(m);
}

void endRun(Machine& m) {
    m.keyRequest.store(false, std::memory_order_relaxed);
    if (m.hooks.onEndRun) {
        m.hooks.onEndRun();
    }
    composePsw(m);
    // Whoever looks at the machine after the run sees the timers as they stand.
    if (m.timed.on) syncTimers(m, m.timed.cycles);
}

}  // namespace tarno

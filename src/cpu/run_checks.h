#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <span>

#include "cpu/running_core.h"
#include "cpu/state.h"

// What the single step and the threaded run loop look at between two
// instructions, shared by the two (src/cpu/cycle.cpp, src/cpu/run_loop.cpp).

namespace tarno {

// Clears the key request and asks the poll; false answers stop. Kept out of
// the loop body (in cycle.cpp): it runs only after a key notice.
[[gnu::noinline, gnu::cold]] bool serveKeyRequest(Machine& m);

// The key request, served before an instruction begins. The poll may look at
// the machine, so it sees the registers handed back; false answers stop.
[[gnu::always_inline]] inline bool keyServiceGoesOn(RunningCore& core) {
    if (!core.machine.keyRequest.load(std::memory_order_relaxed)) [[likely]] {
        return true;
    }
    core.store();
    const bool goOn = serveKeyRequest(core.machine);
    core.reload();
    return goOn;
}

// One bit per code address: a breakpoint test costs the same for one
// breakpoint as for ten.
class BreakpointMarks {
public:
    explicit BreakpointMarks(std::span<const uint16_t> addresses) {
        for (uint16_t address : addresses) bits_[address >> 6] |= uint64_t{1} << (address & 63);
    }
    bool has(uint16_t address) const { return ((bits_[address >> 6] >> (address & 63)) & 1) != 0; }

private:
    std::array<uint64_t, 0x10000 / 64> bits_{};
};

}  // namespace tarno

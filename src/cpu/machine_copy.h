#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "cpu/state.h"

namespace tarno {

// Everything a Machine holds that instructions can change, copied out of it:
// what stepping back puts back. The switches (hardware emulation, the
// devices, the hooks) belong to the session and are never part of it.
struct MachineImage {
    CpuState cpu;
    ArithmeticFlags flags;
    InternalRam iram{};
    SfrFile sfr;
    TraceBuffer trace;
    TimedState timed;
    std::unique_ptr<ProgramStore> programStore;
    std::unique_ptr<MemoryBlock> data;  // empty when code and data overlap

    // Host memory it takes, for the history's bound.
    std::size_t bytes() const;
};

MachineImage captureMachine(const Machine& m);
// Into a machine of the same overlap as the one captured.
void restoreMachine(Machine& m, const MachineImage& image);
// Into an image already holding a capture of the same kind, without allocating.
void captureInto(MachineImage& image, const Machine& m);

// The whole simulated state, trace included.
bool sameMachine(const Machine& m, const MachineImage& image);
bool sameMachine(const Machine& a, const Machine& b);

}  // namespace tarno

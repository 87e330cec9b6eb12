#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "cpu/state.h"

namespace tarno {

// Decides when a program that looks for serial input and finds none can only
// go on looking for ever, as long as nothing arrives: batch mode stops the
// run then, once its input has ended; a G run on the screen sleeps until a
// key or a byte comes. With nothing arriving and no timers or interrupts, the
// machine is deterministic: once it comes back to a state it was in at an
// earlier look, with nothing sent or received in between, it goes round the
// same loop for ever. The watch compares each look with the last few; on a
// match it keeps a copy of external memory and gives its verdict when the
// loop comes round to that state once more with that memory alike.
// A program that polls now and then and goes on working changes something
// between its looks and is never stopped.
class InputEndWatch {
public:
    // One look for input that found none; transmitted counts the bytes the
    // program has written to SBUF so far (and those it received, when they
    // can come between looks). True when the program is found going round a
    // loop that changes nothing.
    bool lookedInVain(const Machine& m, uint64_t transmitted);

private:
    // Everything the program can change but external memory. The flags are
    // apart from PSW while the run goes on.
    struct Look {
        CpuState cpu;
        ArithmeticFlags flags;
        uint64_t transmitted;
        InternalRam iram;
        std::array<uint8_t, 128> sfr;
        bool operator==(const Look&) const = default;
    };
    static constexpr std::size_t remembered = 4;

    std::array<Look, remembered> recent_{};
    std::size_t looks_ = 0;
    std::optional<Look> candidate_;             // a state seen twice, waiting for its third time
    std::size_t candidateLook_ = 0;             // the look that made it the candidate
    std::unique_ptr<MemoryBlock> external_;     // external memory as it was at the candidate
};

}  // namespace tarno

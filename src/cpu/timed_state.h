#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

// Everything timed mode adds to the machine, in one plain record that the
// Machine owns (Machine::timed): a copy of the machine copies it whole.

namespace tarno {

inline constexpr uint32_t defaultXtalHz = 11'059'200;
inline constexpr uint64_t never = std::numeric_limits<uint64_t>::max();

// A level driven onto a pin from outside from a machine cycle on (a --pins line).
struct PinChange {
    uint64_t cycle;
    uint8_t port;  // 0-3
    uint8_t bit;   // 0-7
    bool level;
    bool operator==(const PinChange&) const = default;
};

// The interrupt request flags in the fixed polling order, for their set-since records.
enum class RequestFlag : uint8_t { IE0, TF0, IE1, TF1, RI, TI, TF2, EXF2, Count };
inline constexpr std::size_t requestFlagCount = static_cast<std::size_t>(RequestFlag::Count);

struct TimedState {
    bool on = false;
    uint32_t xtalHz = defaultXtalHz;

    // Machine cycles since reset (12 oscillator periods each).
    uint64_t cycles = 0;
    // The counting registers (TL0-TH2) and the flags the timers set hold
    // their values as of this cycle; the rest is worked out when they are
    // looked at (sync).
    uint64_t syncedAt = 0;
    // The first cycle at which something may happen that the program could
    // notice without touching a timer register: an enabled overflow, a
    // serial flag, a pin change, a request waiting to be polled.
    uint64_t nextEvent = never;

    // Pins: the levels driven from outside (1 = high, as the pins float),
    // and the changes still to come, in order of cycle.
    std::array<uint8_t, 4> pinDrive{0xFF, 0xFF, 0xFF, 0xFF};
    std::vector<PinChange> pinSchedule;
    std::size_t nextPinChange = 0;
    // The input pins as last sampled, for edge detection: bit 0 INT0, 1 INT1,
    // 2 T0, 3 T1, 4 T2, 5 T2EX.
    uint8_t sampled = 0x3F;

    // Interrupts: the in-progress flip-flops (bit 0 low level, bit 1 high
    // level), the cycle from which each request flag has stood set (never
    // while clear), and whether the instruction just run holds vectoring off
    // for one more (RETI, a write to IE or IP).
    uint8_t inProgress = 0;
    std::array<uint64_t, requestFlagCount> requestSince{never, never, never, never, never, never, never, never};
    uint64_t interruptsTaken = 0;

    // Overflows of Timer 1 and Timer 2 since reset: the serial port's bit clock.
    uint64_t timer1Overflows = 0;
    uint64_t timer2Overflows = 0;
    // Timer 2 in baud-rate mode counts states (6 a machine cycle): the states
    // of the current cycle already counted.
    // Serial transmitter: the cycle at which TI comes (never when idle).
    uint64_t transmitDoneAt = never;
    // Serial receiver: the byte on the line and the cycle at which it lands
    // in SBUF; the earliest cycle at which the next frame may start; the
    // next cycle at which to look for a byte to receive.
    bool receiving = false;
    uint8_t receivedByte = 0;
    uint64_t receiveDoneAt = never;
    uint64_t nextFrameAt = 0;

    bool operator==(const TimedState&) const = default;
};

// Back to the state after reset, keeping the switch, the clock and the pin file.
void resetTimedState(TimedState& timed);

}  // namespace tarno

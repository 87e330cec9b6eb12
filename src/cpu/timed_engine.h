#pragma once
#include <cstdint>

#include "cpu/state.h"

// The timed machine between two instructions: timers, pins, the serial
// line and the interrupt system, brought up to a cycle on demand. The run
// loop (timed_run.cpp) calls these only at the events and around the
// instructions that touch a timed register; between them it only counts
// cycles.

namespace tarno {

// Brings the counting registers and the flags the timers set up to the cycle given.
void syncTimers(Machine& m, uint64_t to);

// Everything due up to the current cycle: timers, pin changes, serial
// flags, level interrupts; then works out nextEvent. pending says an
// interrupt request waits to be polled after the next instruction.
void settleTimed(Machine& m);

// After an instruction that wrote the given timed SFR byte (or bit, with
// bit < 8; 8 for the whole byte): acts on the write (a transmit on SBUF,
// edges of the port 3 and port 1 latches).
void timedRegisterWritten(Machine& m, uint8_t address, uint8_t before);

// At the end of an instruction: takes the interrupt due, if any (the
// hardware call, 2 machine cycles). holdOff: the instruction was RETI or
// wrote IE or IP. Gives true when it vectored.
bool pollInterrupts(Machine& m, bool holdOff);

// RETI: the interrupt in progress (the higher level one) ends.
void endInterrupt(Machine& m);

// Whether an enabled interrupt could still be taken, now or later, from
// where the machine stands (what a jump to itself waits for).
bool interruptCanComeAgain(const Machine& m);

// A jump to itself that is no stop: in timed mode, while an interrupt can still end the wait.
inline bool jumpToItselfWaits(const Machine& m) { return m.timed.on && interruptCanComeAgain(m); }

// Something the program has not seen yet is still to come whatever it does:
// a pin change from the pin file, the end of a frame going out or coming in.
bool timedChangeAhead(const Machine& m);

// The pin level the program sees: the latch ANDed with the level driven from outside.
inline bool pinLevel(const Machine& m, unsigned port, unsigned bit) {
    const uint8_t latch = m.sfr.at(static_cast<uint8_t>(0x80 + port * 0x10));
    return ((latch & m.timed.pinDrive[port]) >> bit) & 1;
}

// Prepares a run: samples the pins and works out nextEvent from the
// registers as the user may have left them.
void beginTimedRun(Machine& m);

// The interrupt the V command entered, as the processor would have taken it:
// in progress at the source's priority level.
void markInterruptInProgress(Machine& m, uint16_t vector);

// Simulated time of a cycle count at the machine's clock, in seconds.
double simulatedSeconds(const TimedState& timed);

}  // namespace tarno

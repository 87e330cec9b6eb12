/*
 * Constant data only: a table giving each known departure of s51 an id and three texts, followed
 * by the numbers that a comparison needs when it allows for a departure instead of avoiding it.
 * The ids and the rows stand in the same order. The handling texts fall into two sorts:
 * "generator" ones keep the differing situation out of the test programs, while "harness" ones
 * change how results are compared.
 */
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace tarno {

// Where ucsim's s51 0.6.4 parts from the MCS-51 timing rules that the timed
// mode follows. The timed conformance harness reads this table: each entry
// says what s51 does, why TARNO keeps to the rule, and how the comparison
// steers around the difference or allows for it exactly, so that any other
// mismatch is a fault.
enum class TimedDifference {
    // The one departure allowed for by arithmetic on the cycle count: a run that takes 5
    // interrupts must show TARNO 5 cycles ahead of s51, no more and no less.
    InterruptCallCycles,
    // Going through a byte write to IE or IP, or a RETI, hides this one, since both sides then run
    // one more instruction before the call.
    NoPollingDelay,
    // With a single level enabled at a time, polling order alone decides, so both sides choose the
    // same source.
    PriorityAtEqualTime,
    // Only the bit forms differ; s51 delays after byte writes to IE as the rule asks, which is why
    // generated programs keep to those.
    IeBitWriteNoDelay,
    // Unlike IE, the byte form does not help here, so the write has to come before any flag can be
    // taken.
    IpWriteNoDelay,
    // The two count opposite edges: for a pin going 0, 1, 0, s51 counts at the rise and the rule
    // at the fall.
    CounterEdge,
    PortWriteReaction,
    SerialTiming,
    // Holding both timers in mode 3 stops Timer 1 on either side, so neither its count nor TF1 can
    // differ.
    Mode3TimerOne,
    // Allowed for with mode0PrescalerBits: TL0 values E5 and 05 both give 05 under the mask 1F and
    // so compare equal.
    Mode0UpperBits,
    // Counting steps would put the two sides one instruction apart after each accepted interrupt;
    // stopping at an address does not depend on what a step includes.
    StepIncludesIsr,
    // While a timer is stopped its count is the same throughout the instruction, so the moment of
    // the read cannot matter.
    TimerReadPoint,
};

// The texts are views that own nothing, so they must refer to storage that outlives the entry, as
// the string literals below do.
struct TimedKnownDifference {
    TimedDifference id;
    std::string_view s51;       // what s51 0.6.4 does
    std::string_view rule;      // what the MCS-51 rules say, which TARNO follows
    std::string_view handling;  // how the comparison steers around it or allows for it
};

// A new enumerator needs a row here and a larger size. Too many rows fail to compile, but too few
// do not: the remainder would be filled with empty texts and the id of value 0,
// InterruptCallCycles.
inline constexpr std::array<TimedKnownDifference, 12> timedKnownDifferences{{
    {TimedDifference::InterruptCallCycles, "the hardware call to an interrupt vector takes 1 machine cycle",
     "the hardware call is an LCALL of 2 machine cycles",
     "harness: TARNO's cycle count must be s51's plus one per interrupt taken (each generated handler counts "
     "itself); generator: every timer is stopped while interrupts can be taken, so the extra cycle moves no "
     "count"},
    {TimedDifference::NoPollingDelay,
     "flags are looked at after every instruction, also one set in the instruction's last cycle",
     "a flag is sampled in one cycle and polled in the next: one set in an instruction's last cycle waits for the "
     "next instruction",
     "generator: an enabled flag becomes acceptable only through a byte write to IE or IP or a RETI, after which "
     "both run one more instruction; timers overflow only while their interrupt is masked; software sets a flag "
     "only while it cannot be taken at once"},
    {TimedDifference::PriorityAtEqualTime,
     "with requests of both levels pending, the first in polling order is taken even if low; the high one "
     "pre-empts it after one instruction",
     "the high-level request is taken first",
     "generator: each write to IE that lets interrupts through enables sources of one priority level only; a "
     "high source is enabled inside a low handler to pre-empt it"},
    {TimedDifference::IeBitWriteNoDelay,
     "a bit write to IE (SETB EA, SETB ET0 ...) lets a pending interrupt in at once; byte writes (MOV, ORL, ANL) "
     "delay it by one instruction",
     "any write to IE or IP delays the interrupt by one instruction",
     "generator: IE changes only by byte writes while a flag may be pending"},
    {TimedDifference::IpWriteNoDelay,
     "a write to IP, byte writes too, that raises a pending request above the one in progress lets it in at once",
     "any write to IE or IP delays the interrupt by one instruction",
     "generator: IP is written once, before any flag can be taken; directed_timed/ip_write_delay.asm holds TARNO to the "
     "rule"},
    {TimedDifference::CounterEdge, "T0 and T1 in counter mode count 0-to-1 steps of the pin at once",
     "a counter counts 1-to-0 steps, seen at the second of two samples a machine cycle apart",
     "generator: C/T stays 0; the counter cases hold TARNO to the rule's figures without s51"},
    {TimedDifference::PortWriteReaction,
     "a write to P3 acts on IE0/IE1 and the counters within the writing instruction",
     "a pin change is seen at the next sample, a machine cycle later",
     "generator: P3 is never written; INT0 edge and level cases drive the pin from a pins file and are held to "
     "the rule's figures"},
    {TimedDifference::SerialTiming,
     "TI comes a whole frame after the SBUF write, unaligned; CPU types 52/8052 take 16 Timer 1 overflows per "
     "bit whatever SMOD; modes 0 and 2 run at other rates",
     "the frame waits for the next rollover of the divide-by-16 counter and TI comes at the start of the stop bit",
     "generator: only modes 1 and 3 from Timer 1, and the window after an SBUF write lasts past both TI times; "
     "the 9600 baud case holds TARNO to the rule's figures; a real program's cycle count may differ by a bit "
     "time per byte sent"},
    {TimedDifference::Mode3TimerOne,
     "with Timer 0 in mode 3, Timer 1 still needs TR1 and its overflow still sets TF1",
     "Timer 1 runs without TR1 (TH0 owns it) and sets no flag",
     "generator: while Timer 0 is in mode 3, Timer 1 is in mode 3 too (held in both); the split case checks the "
     "rule"},
    {TimedDifference::Mode0UpperBits, "in mode 0, each prescaler wrap clears TLx to 00, bits 7-5 included",
     "bits 7-5 of TLx are not part of the 13-bit count; their value is undefined",
     "harness: in mode 0 only bits 4-0 of TLx are compared; generated programs mask them before storing"},
    {TimedDifference::StepIncludesIsr,
     "a step that accepts an interrupt also carries out the handler's first instruction",
     "the hardware call and the handler's first instruction are separate steps",
     "harness: s51 runs to breakpoints, never by a count of steps"},
    {TimedDifference::TimerReadPoint,
     "an instruction that reads a running timer (MOV A,TL0) sees the count of its own first cycle",
     "the rule sheet gives no point within the instruction; TARNO's read sees the count as the instruction "
     "began",
     "generator: a timer, and TCON, are read only while every timer is stopped (each run ends with a copy of all "
     "of them); the directed cases read them only after CLR TRx"},
}};

// Machine cycles of the hardware call to an interrupt vector.
inline constexpr uint64_t ruleInterruptCallCycles = 2;
// The difference from the rule's figure, 2 - 1 = 1, is the extra cycle per interrupt described
// under InterruptCallCycles.
inline constexpr uint64_t s51InterruptCallCycles = 1;

// The bits of TLx that count in Timer 0/1 mode 0.
inline constexpr uint8_t mode0PrescalerBits = 0x1F;

}  // namespace tarno

/*
 * Records, as constant data, each behaviour in which the reference simulator and TARNO disagree,
 * with the figures a comparison needs to allow for them. An enumerator names a difference, and the
 * table row at the same index gives its mode and three texts, so the enumerator cast to an index
 * finds its row. A compile-time check ties the two orders together. The texts are prose for a
 * reader; what code can calculate with are the constants after the table, each tied to a row by
 * the name in its comment.
 */
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarno {

// Where ucsim's s51 0.6.4 and TARNO part: the one list. TARNO keeps to its
// rules (in timed mode, the MCS-51 timing rules), and the conformance
// harness and its generators steer around each difference or allow for it
// exactly, so that any other mismatch is a fault. `conformance_check
// differences` prints the list; the harness takes its figures from here.
enum class S51Difference {
    // XRL A,#00 leaves A as it was but still counts as a write to it, which is enough to bring P
    // back in step.
    ParityWrite,
    // ORL PSW,#00 alters no bit; it only supplies the byte write s51 waits for. Without it, after
    // SETB RS0 from bank 0, R0 would still be address 00 in s51 but 08 in TARNO.
    BankSwitchByBit,
    // With SP = 07 both write to address 08, but s51 stores 08 there and TARNO stores 07.
    PushSp,
    // A push increments SP first, so with SP = FF the byte lands at address 00, which is R0 of
    // bank 0.
    StackOverflowStop,
    // P2 has to be the exception because MOVX through Ri takes its high address byte from it; the
    // values 00-07 keep those accesses within 0000-07FF.
    PeripheralTiming,
    PowerOnMemory,
    StartAddress,
    // The breakpoint halts s51 before it steps over A5, so both end with the PC on the same
    // address.
    UndefinedOpcode,
    // If three instructions run before the breakpoint, s51 reports 4 and one is taken off. If the
    // stop is at a jump to itself, TARNO has carried that jump out and counts 4, so the one is
    // given back.
    InstructionCount,
    // ANL DPH,#FE holds DPTR to at most FEFF, and adding the largest A, FF, gives FFFE, so the sum
    // cannot pass FFFF.
    MovcPastFfff,
    // A running timer counts machine cycles, so the longer call would also shift its count, which
    // correcting the cycle total alone would not undo.
    InterruptCallCycles,
    NoPollingDelay,
    // With Timer 0 low and Timer 1 high, both pending, s51 enters 000B and is then pre-empted to
    // 001B, while TARNO goes to 001B first.
    PriorityAtEqualTime,
    IeBitWriteNoDelay,
    // Unlike IE, no form of write helps here, since s51 skips the delay for byte writes too; hence
    // IP is settled before a flag can be taken.
    IpWriteNoDelay,
    // On a pulse 1, 0, 1 both add one count, but s51 adds it at the rise and TARNO after the fall.
    CounterEdge,
    PortWriteReaction,
    // A mode 1 frame has ten bits, so the start of its stop bit comes nine bit times in, against
    // ten for s51's whole frame.
    SerialTiming,
    Mode3TimerOne,
    // TLx supplies five bits and THx eight. A TL0 of E5 is compared as 05.
    Mode0UpperBits,
    // Equal step counts would leave s51 one instruction ahead after each interrupt accepted.
    StepIncludesIsr,
    TimerReadPoint,
};

// Which comparison a difference concerns: the untimed one, or timed mode's
// cycles, timers and interrupts.
enum class DifferenceMode { Untimed, Timed };

// The texts are views that own nothing; the table's rows point at string literals, which last for
// the whole program, so a copied row stays valid.
struct KnownDifference {
    S51Difference id;
    DifferenceMode mode;
    std::string_view s51;       // what s51 0.6.4 does
    std::string_view tarno;     // what TARNO does; in timed mode, the MCS-51 rule it follows
    std::string_view handling;  // how the comparison steers around it or allows for it
};

// The size is written by hand and goes up with each row added. The first ten rows are untimed and
// the remaining twelve timed.
inline constexpr std::array<KnownDifference, 22> knownDifferences{{
    {S51Difference::ParityWrite, DifferenceMode::Untimed,
     "P reads back as written (PSW byte write, or bit D0) until A next changes",
     "P is always the parity of A",
     "generator: every PSW byte write is followed by XRL A,#00, which makes s51 recompute P; bit D0 is never "
     "written"},
    {S51Difference::BankSwitchByBit, DifferenceMode::Untimed,
     "SETB/CLR/CPL/MOV of RS0 or RS1 switch the register bank only at the next byte write to PSW",
     "the bank switches at the very next register access",
     "generator: each bit write to RS0/RS1 is followed at once by ORL PSW,#00; JBC is never used on them"},
    {S51Difference::PushSp, DifferenceMode::Untimed,
     "PUSH SP pushes the incremented SP", "PUSH SP pushes SP as it was before the instruction",
     "generator: PUSH 81 is never generated (POP SP is)"},
    {S51Difference::StackOverflowStop, DifferenceMode::Untimed, "a push with SP = FF stops the run with a stack error",
     "the stack wraps from FF to 00 silently", "harness: s51 runs with `set error stack off`"},
    {S51Difference::PeripheralTiming, DifferenceMode::Untimed,
     "timers, serial port, ports and interrupts are simulated in time (writing P3 sets TCON flags, for one)",
     "no time: a peripheral SFR is a plain byte",
     "generator: no peripheral SFR is used except P2, written only with MOV P2,#00-#07 as the MOVX [Ri] page "
     "(and read); IE is never written"},
    {S51Difference::PowerOnMemory, DifferenceMode::Untimed,
     "internal RAM and external data start with pseudo-random bytes; unloaded code reads FF",
     "every memory starts at 00", "harness: s51 fills internal RAM, external data and code with 00 before loading"},
    {S51Difference::StartAddress, DifferenceMode::Untimed, "the PC starts at 0000 whatever the file holds",
     "the PC starts at the first data record's address", "harness: s51's PC is set to the program's entry"},
    {S51Difference::UndefinedOpcode, DifferenceMode::Untimed, "A5 is stepped over like a one-byte instruction",
     "A5 stops the run with the PC on it", "harness: s51 gets a breakpoint at the address where TARNO stopped"},
    {S51Difference::InstructionCount, DifferenceMode::Untimed,
     "the Inst= figure of `state` includes the instruction the run stopped on",
     "instructions counts only those carried out",
     "harness: one is taken off s51's figure after a breakpoint stop, and given back when TARNO "
     "stopped after carrying out a jump to itself once, which s51's breakpoint stops before"},
    {S51Difference::MovcPastFfff, DifferenceMode::Untimed,
     "MOVC A,@A+DPTR and MOVC A,@A+PC read 00 where the sum passes FFFF (DPTR = FFFF, A = 02)",
     "the address wraps: DPTR = FFFF, A = 02 reads the byte at 0001",
     "generator: every MOVC A,@A+DPTR is preceded by ANL DPH,#FE, and a MOVC A,@A+PC that could pass FFFF by "
     "CLR A; directed/movc_wrap.asm compares the reads up to FFFF and leaves the wrapped ones outside the "
     "compared window"},

    {S51Difference::InterruptCallCycles, DifferenceMode::Timed,
     "the hardware call to an interrupt vector takes 1 machine cycle",
     "the hardware call is an LCALL of 2 machine cycles",
     "harness: TARNO's cycle count must be s51's plus one per interrupt taken (each generated handler counts "
     "itself); generator: every timer is stopped while interrupts can be taken, so the extra cycle moves no "
     "count"},
    {S51Difference::NoPollingDelay, DifferenceMode::Timed,
     "flags are looked at after every instruction, also one set in the instruction's last cycle",
     "a flag is sampled in one cycle and polled in the next: one set in an instruction's last cycle waits for the "
     "next instruction",
     "generator: an enabled flag becomes acceptable only through a byte write to IE or IP or a RETI, after which "
     "both run one more instruction; timers overflow only while their interrupt is masked; software sets a flag "
     "only while it cannot be taken at once"},
    {S51Difference::PriorityAtEqualTime, DifferenceMode::Timed,
     "with requests of both levels pending, the first in polling order is taken even if low; the high one "
     "pre-empts it after one instruction",
     "the high-level request is taken first",
     "generator: each write to IE that lets interrupts through enables sources of one priority level only; a "
     "high source is enabled inside a low handler to pre-empt it"},
    {S51Difference::IeBitWriteNoDelay, DifferenceMode::Timed,
     "a bit write to IE (SETB EA, SETB ET0 ...) lets a pending interrupt in at once; byte writes (MOV, ORL, ANL) "
     "delay it by one instruction",
     "any write to IE or IP delays the interrupt by one instruction",
     "generator: IE changes only by byte writes while a flag may be pending"},
    {S51Difference::IpWriteNoDelay, DifferenceMode::Timed,
     "a write to IP, byte writes too, that raises a pending request above the one in progress lets it in at once",
     "any write to IE or IP delays the interrupt by one instruction",
     "generator: IP is written once, before any flag can be taken; directed_timed/ip_write_delay.asm holds TARNO to the "
     "rule"},
    {S51Difference::CounterEdge, DifferenceMode::Timed,
     "T0 and T1 in counter mode count 0-to-1 steps of the pin at once",
     "a counter counts 1-to-0 steps, seen at the second of two samples a machine cycle apart",
     "generator: C/T stays 0; the counter cases hold TARNO to the rule's figures without s51"},
    {S51Difference::PortWriteReaction, DifferenceMode::Timed,
     "a write to P3 acts on IE0/IE1 and the counters within the writing instruction",
     "a pin change is seen at the next sample, a machine cycle later",
     "generator: P3 is never written; INT0 edge and level cases drive the pin from a pins file and are held to "
     "the rule's figures"},
    {S51Difference::SerialTiming, DifferenceMode::Timed,
     "TI comes a whole frame after the SBUF write, unaligned; CPU types 52/8052 take 16 Timer 1 overflows per "
     "bit whatever SMOD; modes 0 and 2 run at other rates",
     "the frame waits for the next rollover of the divide-by-16 counter and TI comes at the start of the stop bit",
     "generator: only modes 1 and 3 from Timer 1, and the window after an SBUF write lasts past both TI times; "
     "the 9600 baud case holds TARNO to the rule's figures; a real program's cycle count may differ by a bit "
     "time per byte sent"},
    {S51Difference::Mode3TimerOne, DifferenceMode::Timed,
     "with Timer 0 in mode 3, Timer 1 still needs TR1 and its overflow still sets TF1",
     "Timer 1 runs without TR1 (TH0 owns it) and sets no flag",
     "generator: while Timer 0 is in mode 3, Timer 1 is in mode 3 too (held in both); the split case checks the "
     "rule"},
    {S51Difference::Mode0UpperBits, DifferenceMode::Timed,
     "in mode 0, each prescaler wrap clears TLx to 00, bits 7-5 included",
     "bits 7-5 of TLx are not part of the 13-bit count; their value is undefined",
     "harness: in mode 0 only bits 4-0 of TLx are compared; generated programs mask them before storing"},
    {S51Difference::StepIncludesIsr, DifferenceMode::Timed,
     "a step that accepts an interrupt also carries out the handler's first instruction",
     "the hardware call and the handler's first instruction are separate steps",
     "harness: s51 runs to breakpoints, never by a count of steps"},
    {S51Difference::TimerReadPoint, DifferenceMode::Timed,
     "an instruction that reads a running timer (MOV A,TL0) sees the count of its own first cycle",
     "the rule sheet gives no point within the instruction; TARNO's read sees the count as the instruction "
     "began",
     "generator: a timer, and TCON, are read only while every timer is stopped (each run ends with a copy of all "
     "of them); the directed cases read them only after CLR TRx"},
}};

// Swapping two rows, or inserting an enumerator without its row in the same place, stops the
// build. So does raising the size without adding a row: the spare element is zeroed, its id is 0,
// and that does not match its index.
static_assert([] {
    for (std::size_t i = 0; i < knownDifferences.size(); ++i)
        if (static_cast<std::size_t>(knownDifferences[i].id) != i) return false;
    return true;
}(), "one row per difference, in the order of S51Difference");

// PSW bits compared. All of them: the generator keeps P in step (ParityWrite).
inline constexpr uint8_t pswComparedBits = 0xFF;

// Machine cycles of the hardware call to an interrupt vector (InterruptCallCycles).
inline constexpr uint64_t ruleInterruptCallCycles = 2;
// The two figures differ by 2 - 1 = 1, so a run that takes three interrupts and costs s51 500
// cycles must cost TARNO 503.
inline constexpr uint64_t s51InterruptCallCycles = 1;

// The bits of TLx that count in Timer 0/1 mode 0 (Mode0UpperBits).
inline constexpr uint8_t mode0PrescalerBits = 0x1F;

}  // namespace tarno

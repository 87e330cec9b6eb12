#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace tarno::conformance {

// Where ucsim's s51 and TARNO's rules part. TARNO's rules hold; the harness
// and the generator steer around each of these so that a mismatch always
// means a fault. This table is the one list: README and report quote it.
enum class Difference {
    ParityWrite,
    BankSwitchByBit,
    PushSp,
    StackOverflowStop,
    PeripheralTiming,
    PowerOnMemory,
    StartAddress,
    UndefinedOpcode,
    InstructionCount,
    MovcPastFfff,
};

struct KnownDifference {
    Difference id;
    std::string_view ucsim;     // what s51 0.6.4 does
    std::string_view tarno;     // what TARNO does
    std::string_view handling;  // how the comparison avoids or masks it
};

inline constexpr std::array<KnownDifference, 10> knownDifferences{{
    {Difference::ParityWrite, "P reads back as written (PSW byte write, or bit D0) until A next changes",
     "P is always the parity of A",
     "generator: every PSW byte write is followed by XRL A,#00, which makes s51 recompute P; bit D0 is never "
     "written"},
    {Difference::BankSwitchByBit,
     "SETB/CLR/CPL/MOV of RS0 or RS1 switch the register bank only at the next byte write to PSW",
     "the bank switches at the very next register access",
     "generator: each bit write to RS0/RS1 is followed at once by ORL PSW,#00; JBC is never used on them"},
    {Difference::PushSp, "PUSH SP pushes the incremented SP", "PUSH SP pushes SP as it was before the instruction",
     "generator: PUSH 81 is never generated (POP SP is)"},
    {Difference::StackOverflowStop, "a push with SP = FF stops the run with a stack error",
     "the stack wraps from FF to 00 silently", "harness: s51 runs with `set error stack off`"},
    {Difference::PeripheralTiming,
     "timers, serial port, ports and interrupts are simulated in time (writing P3 sets TCON flags, for one)",
     "no time: a peripheral SFR is a plain byte",
     "generator: no peripheral SFR is used except P2, written only with MOV P2,#00-#07 as the MOVX [Ri] page "
     "(and read); IE is never written"},
    {Difference::PowerOnMemory, "internal RAM and external data start with pseudo-random bytes; unloaded code reads FF",
     "every memory starts at 00", "harness: s51 fills internal RAM, external data and code with 00 before loading"},
    {Difference::StartAddress, "the PC starts at 0000 whatever the file holds",
     "the PC starts at the first data record's address", "harness: s51's PC is set to the program's entry"},
    {Difference::UndefinedOpcode, "A5 is stepped over like a one-byte instruction",
     "A5 stops the run with the PC on it", "harness: s51 gets a breakpoint at the address where TARNO stopped"},
    {Difference::InstructionCount, "the Inst= figure of `state` includes the instruction the run stopped on",
     "instructions counts only those carried out", "harness: one is taken off s51's figure after a breakpoint stop, and given back when TARNO "
     "stopped after carrying out a jump to itself once, which s51's breakpoint stops before"},
    {Difference::MovcPastFfff,
     "MOVC A,@A+DPTR and MOVC A,@A+PC read 00 where the sum passes FFFF (DPTR = FFFF, A = 02)",
     "the address wraps: DPTR = FFFF, A = 02 reads the byte at 0001",
     "generator: every MOVC A,@A+DPTR is preceded by ANL DPH,#FE, and a MOVC A,@A+PC that could pass FFFF by "
     "CLR A; directed/movc_wrap.asm compares the reads up to FFFF and leaves the wrapped ones outside the "
     "compared window"},
}};

// PSW bits compared. All of them: the generator keeps P in step.
inline constexpr uint8_t pswComparedBits = 0xFF;

}  // namespace tarno::conformance

// One instruction from a known state to a known state, for every opcode.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "cpu/cycle.h"
#include "cpu/opcode_table.h"
#include "machine_image.h"

namespace tarno::test {
namespace {

// A row: state before, instruction bytes, state after. The instruction stands
// at PC (0100 unless the row says otherwise). "+n" on the opcode runs the row
// for each of R0-R7 with Rn in the states naming that register; "+i" does the
// same for [R0] and [R1] with Ri. After the instruction everything not named in
// the after state must be as it was, PC must address the following instruction
// unless named, and PSW must hold the flags with P the parity of A unless PSW
// itself is named.
struct Vector {
    // Doubles as the failure message: expand copies it into the case name and adds the register
    // number to rows that run more than once.
    std::string_view instruction;
    // Hex bytes separated by blanks, the opcode first and its operand bytes after it. Only the
    // first word may carry "+n" or "+i"; expand reads the others as plain numbers.
    std::string_view code;
    // Settings made on top of a reset machine, so an empty string means the reset state itself: SP
    // is 07 and the ports read FF, as the stack and P1 rows rely on.
    std::string_view before;
    // Applied on top of the before state, so it names only what changes. An empty string claims
    // that nothing moves but PC and, where A's parity calls for it, P.
    std::string_view after;
    // Only a row whose instruction does not complete has to name an outcome, as the A5 row does.
    StepOutcome outcome = StepOutcome::Executed;
};

// The address rows can be worked by hand. MOVC A,[A+PC] is one byte at 0100, so it adds 05 to 0101
// and reads 0106; from FFF0 with A=20 the sum FFF1+20 wraps to 0011. PUSH raises SP before it
// stores, which is why a first push after reset lands at 08.
constexpr Vector dataTransfer[] = {
    {"MOV A,#data", "74 5A", "", "A=5A"},
    {"MOV A,direct", "E5 30", "I30=5A", "A=5A"},
    {"MOV A,direct from P1 after reset", "E5 90", "", "A=FF"},
    {"MOV A,[Ri]", "E6+i", "Ri=40 I40=5A", "A=5A"},
    {"MOV A,[Ri] reaches upper RAM, not the SFR", "E6+i", "Ri=90 I90=33", "A=33"},
    {"MOV A,Rn", "E8+n", "Rn=5A", "A=5A"},
    {"MOV A,Rn in bank 3", "E8+n", "PSW=18 Rn=5A", "A=5A"},
    {"MOV direct,A", "F5 30", "A=5A", "I30=5A"},
    {"MOV direct,A to P1", "F5 90", "A=5A", "S90=5A"},
    {"MOV [Ri],A", "F6+i", "Ri=C0 A=5A", "IC0=5A"},
    {"MOV Rn,A", "F8+n", "A=5A", "Rn=5A"},
    {"MOV Rn,A in bank 1", "F8+n", "PSW=08 A=5A", "Rn=5A"},
    {"MOV direct,#data", "75 30 5A", "", "I30=5A"},
    {"MOV direct,#data to ACC", "75 E0 12", "", "A=12"},
    {"MOV [Ri],#data", "76+i 5A", "Ri=40", "I40=5A"},
    {"MOV Rn,#data", "78+n 5A", "", "Rn=5A"},
    {"MOV direct,direct takes the source first", "85 30 40", "I30=5A", "I40=5A"},
    {"MOV direct,direct from B to DPL", "85 F0 82", "B=77 DPTR=1234", "DPTR=1277"},
    {"MOV direct,[Ri]", "86+i 30", "Ri=40 I40=5A", "I30=5A"},
    {"MOV direct,Rn", "88+n 30", "Rn=5A", "I30=5A"},
    {"MOV [Ri],direct", "A6+i 30", "Ri=40 I30=5A", "I40=5A"},
    {"MOV Rn,direct", "A8+n 30", "I30=5A", "Rn=5A"},
    {"MOV DPTR,#data16", "90 12 34", "", "DPTR=1234"},
    {"MOV DPH then DPL by direct", "75 83 AB", "DPTR=1234", "DPTR=AB34"},
    {"MOVC A,[A+DPTR]", "93", "A=05 DPTR=2000 C2005=77", "A=77"},
    {"MOVC A,[A+DPTR] wraps", "93", "A=02 DPTR=FFFF C0001=66", "A=66"},
    {"MOVC A,[A+PC] adds the following address", "83", "A=05 C0106=77", "A=77"},
    {"MOVC A,[A+PC] wraps", "83", "A=20 PC=FFF0 C0011=66", "A=66"},
    {"MOVX A,[DPTR]", "E0", "DPTR=1234 X1234=5A", "A=5A"},
    {"MOVX A,[Ri] with P2", "E2+i", "SA0=12 Ri=34 X1234=5A", "A=5A"},
    {"MOVX A,[Ri] with P2 after reset", "E2+i", "Ri=34 XFF34=5A", "A=5A"},
    {"MOVX [DPTR],A", "F0", "A=5A DPTR=1234", "X1234=5A"},
    {"MOVX [Ri],A", "F2+i", "A=5A Ri=34 SA0=12", "X1234=5A"},
    {"PUSH direct", "C0 30", "I30=5A", "SP=08 I08=5A"},
    {"PUSH ACC", "C0 E0", "A=5A", "SP=08 I08=5A"},
    {"PUSH SP pushes the old SP", "C0 81", "SP=30", "SP=31 I31=30"},
    {"PUSH wraps from FF to 00", "C0 30", "SP=FF I30=5A", "SP=00 I00=5A"},
    {"POP direct", "D0 30", "SP=08 I08=5A", "SP=07 I30=5A"},
    {"POP SP leaves the popped byte", "D0 81", "SP=40 I40=12", "SP=12"},
    {"POP wraps from 00 to FF", "D0 30", "SP=00 I00=5A", "SP=FF I30=5A"},
    {"POP PSW restores the flags, the bank and F1", "D0 D0", "SP=08 I08=FE", "SP=07 PSW=FE"},
    {"XCH A,direct", "C5 30", "A=11 I30=22", "A=22 I30=11"},
    {"XCH A,[Ri]", "C6+i", "Ri=40 A=11 I40=22", "A=22 I40=11"},
    {"XCH A,Rn", "C8+n", "A=11 Rn=22", "A=22 Rn=11"},
    {"XCHD A,[Ri]", "D6+i", "A=36 Ri=40 I40=75", "A=35 I40=76"},
};

// Results are in hex: 50 times A0 is 3200, giving B=32 and A=00, and FB divided by 12 is 0D
// remainder 11. DA A adds 06 for a low digit above 9 or AC, and 60 for the high digit or CY, so 12
// with CY becomes 72. DIV by zero names neither A nor B, which requires both to stay as they were.
constexpr Vector arithmetic[] = {
    {"ADD A,#data signed overflow and carry", "24 80", "A=80", "A=00 CY=1 OV=1"},
    {"ADD A,#data half carry", "24 0F", "A=01", "A=10 AC=1"},
    {"ADD A,#data ignores and clears CY", "24 22", "A=11 CY=1 AC=1 OV=1", "A=33 CY=0 AC=0 OV=0"},
    {"ADD A,direct positive overflow", "25 30", "A=7F I30=01", "A=80 OV=1 AC=1"},
    {"ADD A,direct from PSW reads the flags", "25 D0", "A=00 CY=1", "A=80 CY=0"},
    {"ADD A,[Ri]", "26+i", "Ri=40 I40=FF A=01", "A=00 CY=1 AC=1"},
    {"ADD A,Rn", "28+n", "Rn=22 A=11", "A=33"},
    {"ADDC A,#data", "34 0F", "A=00 CY=1", "A=10 CY=0 AC=1"},
    {"ADDC A,direct", "35 30", "A=FF I30=00 CY=1", "A=00 CY=1 AC=1"},
    {"ADDC A,[Ri]", "36+i", "Ri=40 I40=80 A=80 CY=1", "A=01 CY=1 OV=1"},
    {"ADDC A,Rn", "38+n", "Rn=01 A=01 CY=1", "A=03 CY=0"},
    {"SUBB A,#data borrow", "94 01", "A=00", "A=FF CY=1 AC=1"},
    {"SUBB A,#data overflow", "94 01", "A=80", "A=7F AC=1 OV=1"},
    {"SUBB A,direct subtracts CY", "95 30", "A=10 I30=01 CY=1", "A=0E CY=0 AC=1"},
    {"SUBB A,[Ri]", "96+i", "Ri=40 I40=10 A=20", "A=10"},
    {"SUBB A,Rn", "98+n", "Rn=7F A=00 CY=1", "A=80 CY=1 AC=1"},
    {"INC A wraps and keeps CY", "04", "A=FF", "A=00"},
    {"INC direct", "05 30", "I30=FF", "I30=00"},
    {"INC direct on P1", "05 90", "", "S90=00"},
    {"INC [Ri]", "06+i", "Ri=40 I40=7F", "I40=80"},
    {"INC Rn", "08+n", "Rn=FF CY=1", "Rn=00"},
    {"DEC A", "14", "A=00", "A=FF"},
    {"DEC direct", "15 30", "I30=00", "I30=FF"},
    {"DEC [Ri]", "16+i", "Ri=40 I40=00", "I40=FF"},
    {"DEC Rn", "18+n", "Rn=01", "Rn=00"},
    {"INC DPTR carries into DPH", "A3", "DPTR=12FF", "DPTR=1300"},
    {"INC DPTR wraps", "A3", "DPTR=FFFF", "DPTR=0000"},
    {"MUL AB overflow", "A4", "A=50 B=A0 CY=1", "A=00 B=32 OV=1 CY=0"},
    {"MUL AB small", "A4", "A=05 B=03 OV=1", "A=0F B=00 OV=0"},
    {"DIV AB", "84", "A=FB B=12 CY=1 OV=1", "A=0D B=11 CY=0 OV=0"},
    {"DIV AB by zero", "84", "A=FB B=00 CY=1 AC=1", "OV=1 CY=0"},
    {"DA A low digit", "D4", "A=3C", "A=42"},
    {"DA A both digits carry", "D4", "A=9A", "A=00 CY=1"},
    {"DA A after a half carry", "D4", "A=10 AC=1", "A=16"},
    {"DA A keeps CY set", "D4", "A=12 CY=1", "A=72"},
};

// Flags left out of the after state must survive, so the RLC row that starts with OV=1 also shows
// that the rotate leaves OV alone. The rotates can be followed in binary: 85 is 10000101, which RL
// turns into 00001011 (0B) and RR into 11000010 (C2).
constexpr Vector logic[] = {
    {"ANL A,#data", "54 0F", "A=5A", "A=0A"},
    {"ANL A,direct", "55 30", "A=5A I30=F0", "A=50"},
    {"ANL A,[Ri]", "56+i", "Ri=40 I40=3C A=5A", "A=18"},
    {"ANL A,Rn", "58+n", "Rn=0F A=5A", "A=0A"},
    {"ANL direct,A", "52 30", "A=0F I30=5A", "I30=0A"},
    {"ANL direct,#data", "53 30 0F", "I30=5A", "I30=0A"},
    {"ANL direct,#data on P1", "53 90 0F", "", "S90=0F"},
    {"ORL A,#data", "44 0F", "A=50", "A=5F"},
    {"ORL A,direct", "45 30", "A=50 I30=0A", "A=5A"},
    {"ORL A,[Ri]", "46+i", "Ri=40 I40=03 A=50", "A=53"},
    {"ORL A,Rn", "48+n", "Rn=0F A=50", "A=5F"},
    {"ORL direct,A", "42 30", "A=0F I30=50", "I30=5F"},
    {"ORL direct,#data", "43 30 0F", "I30=50", "I30=5F"},
    {"ORL direct,#data on PSW sets CY", "43 D0 80", "", "CY=1"},
    {"XRL A,#data", "64 FF", "A=5A", "A=A5"},
    {"XRL A,direct", "65 30", "A=5A I30=0F", "A=55"},
    {"XRL A,[Ri]", "66+i", "Ri=40 I40=5A A=5A", "A=00"},
    {"XRL A,Rn", "68+n", "Rn=01 A=5A", "A=5B"},
    {"XRL direct,A", "62 30", "A=FF I30=5A", "I30=A5"},
    {"XRL direct,#data", "63 30 0F", "I30=5A", "I30=55"},
    {"CLR A", "E4", "A=5A", "A=00"},
    {"CPL A", "F4", "A=5A", "A=A5"},
    {"RL A", "23", "A=85", "A=0B"},
    {"RR A", "03", "A=85", "A=C2"},
    {"RLC A shifts bit 7 into CY", "33", "A=80", "A=00 CY=1"},
    {"RLC A shifts CY into bit 0", "33", "A=01 CY=1 OV=1", "A=03 CY=0"},
    {"RRC A shifts bit 0 into CY", "13", "A=01", "A=00 CY=1"},
    {"RRC A shifts CY into bit 7", "13", "A=80 CY=1", "A=C0 CY=0"},
    {"SWAP A", "C4", "A=12", "A=21"},
};

// Bit addresses below 80 count through bytes 20 to 2F, eight to a byte: 07 is bit 7 of 20, 08 is
// bit 0 of 21 and 7F is bit 7 of 2F. From 80 up, the address with its low three bits cleared is
// the register and those three bits are the bit: F3 is bit 3 of F0, which is B.
constexpr Vector boolean[] = {
    {"CLR C", "C3", "CY=1", "CY=0"},
    {"SETB C", "D3", "", "CY=1"},
    {"CPL C from 0", "B3", "", "CY=1"},
    {"CPL C from 1", "B3", "CY=1", "CY=0"},
    {"CLR bit in the bit area", "C2 07", "I20=FF", "I20=7F"},
    {"CLR bit of ACC", "C2 E0", "A=01", "A=00"},
    {"SETB bit 7F is bit 7 of 2F", "D2 7F", "", "I2F=80"},
    {"SETB bit RS1 switches the bank", "D2 D4", "", "PSW=10"},
    {"SETB bit of P0", "D2 80", "S80=00", "S80=01"},
    {"SETB bit of SCON stores only", "D2 99", "", "S98=02"},
    {"CPL bit in the bit area", "B2 00", "", "I20=01"},
    {"CPL bit of P1", "B2 97", "", "S90=7F"},
    {"CPL bit of CY", "B2 D7", "", "CY=1"},
    {"ANL C,bit with 0", "82 00", "CY=1 I20=00", "CY=0"},
    {"ANL C,bit with 1", "82 00", "CY=1 I20=01", ""},
    {"ANL C,/bit", "B0 00", "CY=1 I20=01", "CY=0"},
    {"ORL C,bit", "72 08", "I21=01", "CY=1"},
    {"ORL C,/bit", "A0 08", "", "CY=1"},
    {"MOV C,bit", "A2 0F", "I21=80", "CY=1"},
    {"MOV C,bit of B", "A2 F3", "B=08", "CY=1"},
    {"MOV bit,C", "92 0F", "CY=1", "I21=80"},
    {"MOV bit,C to OV", "92 D2", "CY=1", "OV=1"},
};

// Relative targets count from the following instruction: a two-byte jump at 0100 with offset 10
// lands on 0112, a three-byte one on 0113. AJMP and ACALL keep the top five bits of that following
// address, so E1 00 at 07FE takes its block from 0800 and goes to 0F00. Calls push the low byte
// first, hence I08=02 and I09=01 for the return address 0102.
constexpr Vector branching[] = {
    {"AJMP page 0", "01 23", "", "PC=0023"},
    {"AJMP page 1", "21 23", "", "PC=0123"},
    {"AJMP page 2", "41 23", "", "PC=0223"},
    {"AJMP page 3", "61 23", "", "PC=0323"},
    {"AJMP page 4", "81 23", "", "PC=0423"},
    {"AJMP page 5", "A1 23", "", "PC=0523"},
    {"AJMP page 6", "C1 23", "", "PC=0623"},
    {"AJMP page 7", "E1 23", "", "PC=0723"},
    {"AJMP in the 2 KB block of the following instruction", "E1 00", "PC=07FE", "PC=0F00"},
    {"ACALL page 0", "11 23", "", "PC=0023 SP=09 I08=02 I09=01"},
    {"ACALL page 1", "31 23", "", "PC=0123 SP=09 I08=02 I09=01"},
    {"ACALL page 2", "51 23", "", "PC=0223 SP=09 I08=02 I09=01"},
    {"ACALL page 3", "71 23", "", "PC=0323 SP=09 I08=02 I09=01"},
    {"ACALL page 4", "91 23", "", "PC=0423 SP=09 I08=02 I09=01"},
    {"ACALL page 5", "B1 23", "", "PC=0523 SP=09 I08=02 I09=01"},
    {"ACALL page 6", "D1 23", "", "PC=0623 SP=09 I08=02 I09=01"},
    {"ACALL page 7", "F1 23", "", "PC=0723 SP=09 I08=02 I09=01"},
    {"LJMP", "02 12 34", "", "PC=1234"},
    {"LCALL", "12 12 34", "", "PC=1234 SP=09 I08=03 I09=01"},
    {"LCALL with the stack wrapping", "12 12 34", "SP=FF", "PC=1234 SP=01 I00=03 I01=01"},
    {"RET", "22", "SP=09 I08=02 I09=01", "PC=0102 SP=07"},
    {"RETI is RET", "32", "SP=09 I08=34 I09=12", "PC=1234 SP=07"},
    {"SJMP to itself", "80 FE", "", "PC=0100"},
    {"SJMP forward", "80 10", "", "PC=0112"},
    {"SJMP backward across 0000", "80 80", "PC=0010", "PC=FF92"},
    {"JMP [A+DPTR] wraps", "73", "A=02 DPTR=FFFF", "PC=0001"},
    {"JZ taken", "60 10", "A=00", "PC=0112"},
    {"JZ not taken", "60 10", "A=01", ""},
    {"JNZ taken backward", "70 F0", "A=01", "PC=00F2"},
    {"JNZ not taken", "70 F0", "A=00", ""},
    {"JC taken", "40 10", "CY=1", "PC=0112"},
    {"JC not taken", "40 10", "", ""},
    {"JNC taken", "50 10", "", "PC=0112"},
    {"JNC not taken", "50 10", "CY=1", ""},
    {"JB taken", "20 00 10", "I20=01", "PC=0113"},
    {"JB not taken", "20 00 10", "", ""},
    {"JNB taken", "30 00 10", "", "PC=0113"},
    {"JNB not taken on P1 after reset", "30 90 10", "", ""},
    {"JBC on a set bit clears it and jumps", "10 00 10", "I20=01", "I20=00 PC=0113"},
    {"JBC on a clear bit", "10 00 10", "I20=FE", ""},
    {"CJNE A,#data,rel less: jump, CY", "B4 40 10", "A=30", "CY=1 PC=0113"},
    {"CJNE A,#data,rel equal: no jump, CY cleared", "B4 40 10", "A=40 CY=1 AC=1 OV=1", "CY=0"},
    {"CJNE A,#data,rel greater", "B4 40 10", "A=50 CY=1", "CY=0 PC=0113"},
    {"CJNE A,direct,rel", "B5 30 10", "A=50 I30=40", "PC=0113"},
    {"CJNE [Ri],#data,rel", "B6+i 40 10", "Ri=50 I50=30", "CY=1 PC=0113"},
    {"CJNE Rn,#data,rel equal", "B8+n 40 10", "Rn=40", ""},
    {"CJNE Rn,#data,rel less", "B8+n 40 F0", "Rn=3F", "CY=1 PC=00F3"},
    {"DJNZ direct to zero falls through", "D5 30 10", "I30=01", "I30=00"},
    {"DJNZ direct from zero jumps", "D5 30 10", "I30=00", "I30=FF PC=0113"},
    {"DJNZ Rn from zero jumps", "D8+n 10", "Rn=00", "Rn=FF PC=0112"},
    {"DJNZ Rn to zero falls through", "D8+n 10", "Rn=01", "Rn=00"},
    {"NOP", "00", "A=5A B=12 PSW=C4", ""},
    {"A5 stops on its own address", "A5", "", "PC=0100", StepOutcome::UndefinedOpcode},
};

// One concrete run of a row. It owns its strings because the placeholders in them are rewritten
// for each register, while a Vector only views its literals.
struct Case {
    std::string name;
    // The full instruction, operands included; its size gives the expected fall-through address
    // and the length that the opcode table must agree with.
    std::vector<uint8_t> code;
    std::string before;
    std::string after;
    StepOutcome outcome;
};

// Works on its own copy of the text and returns it. The text to find must not be empty, because an
// empty one matches at every position and the loop would never end.
std::string replaceAll(std::string text, std::string_view from, const std::string& to) {
    // The search resumes behind the inserted text, so a replacement that itself contained the
    // searched text would not be replaced again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Turns one row into 1, 2 or 8 cases. "E8+n" with "Rn=5A" becomes E8 with "R0=5A" up to EF with
// "R7=5A", and "E6+i" becomes E6 and E7. A row without a suffix passes through with its states
// unchanged.
std::vector<Case> expand(const Vector& row) {
    const std::vector<std::string_view> words = splitWords(row.code);
    const std::string_view first = words.at(0);
    const std::size_t plus = first.find('+');
    // Without a '+', plus is npos and substr takes the whole word, so plain opcodes need no branch
    // of their own.
    const unsigned opcode = parseHex(first.substr(0, plus));
    const char form = plus == std::string_view::npos ? ' ' : first.at(plus + 1);
    // A suffix other than n or i counts as a single case and its placeholders stay unreplaced, so
    // a new form has to be added here and in the placeholder choice.
    const unsigned variants = form == 'n' ? 8 : form == 'i' ? 2 : 1;
    const std::string placeholder = form == 'n' ? "Rn=" : "Ri=";
    std::vector<Case> cases;
    for (unsigned k = 0; k < variants; ++k) {
        Case c;
        c.name = std::string(row.instruction);
        // Register forms keep the register number in the lowest opcode bits, so adding k selects
        // Rk. This holds only if the row gives the opcode for R0.
        c.code.push_back(static_cast<uint8_t>(opcode + k));
        for (std::size_t w = 1; w < words.size(); ++w) c.code.push_back(static_cast<uint8_t>(parseHex(words[w])));
        c.before = std::string(row.before);
        c.after = std::string(row.after);
        // Single cases skip the replacement, so the "Ri=" that placeholder falls back to for them
        // is never used.
        if (variants > 1) {
            const std::string number = std::to_string(k);
            const std::string reg = "R" + number + "=";
            c.name.append(" with R").append(number);
            c.before = replaceAll(c.before, placeholder, reg);
            c.after = replaceAll(c.after, placeholder, reg);
        }
        c.outcome = row.outcome;
        cases.push_back(std::move(c));
    }
    return cases;
}

// Gives the register bank as the RS1 and RS0 bits left in place, which is also the internal RAM
// address of that bank's R0: "PSW=18" gives 18, bank 3. Without a PSW token the answer is 0, the
// bank after reset.
uint8_t bankOf(std::string_view state) {
    for (std::string_view token : splitWords(state)) {
        if (token.substr(0, 4) == "PSW=") return static_cast<uint8_t>(parseHex(token.substr(4)) & 0x18);
    }
    return 0;
}

// Brings a machine to the state just before the instruction. check calls it for both the tested
// and the expected machine, so the two differ only by what is done to them afterwards.
void prepare(Machine& m, const Case& c) {
    resetProcessor(m);
    // Set before the state is applied so that a "PC=" in the row replaces it.
    m.cpu.pc = 0x0100;
    applyState(m, c.before, bankOf(c.before));
    // The code goes in last because only now is PC final. Addresses wrap at 16 bits, so an
    // instruction may straddle FFFF and 0000.
    for (std::size_t k = 0; k < c.code.size(); ++k) {
        (*m.program)[static_cast<uint16_t>(m.cpu.pc + k)] = c.code[k];
    }
}

// Runs a case on one machine and builds the expected result on a second, then compares the two
// whole. A side effect that the row does not mention therefore fails the case too.
void check(const Case& c) {
    SCOPED_TRACE(c.name);
    Machine m;
    prepare(m, c);
    // Kept now because the step changes PC, while the fall-through address and the trace check
    // both need the address the instruction stood at.
    const uint16_t start = m.cpu.pc;

    Machine want;
    prepare(want, c);
    // The bank comes from the before state even here, so register names in the after state mean
    // the bank the instruction ran in, even if it changed PSW.
    applyState(want, c.after, bankOf(c.before));
    // MOV DPTR,#data16 at 0100 must leave PC at 0103. Jumps that are not taken rely on this as
    // well, so their after state can stay empty.
    if (c.after.find("PC=") == std::string::npos) want.cpu.pc = static_cast<uint16_t>(start + c.code.size());
    // P follows A, so rows need not spell it out: A=80 has one bit set and expects P=1, A=03 has
    // two and expects P=0. Rows naming PSW are held to that exact byte instead.
    if (c.after.find("PSW=") == std::string::npos) {
        want.cpu.psw = static_cast<uint8_t>((want.cpu.psw & 0xFE) | parityOf(want.cpu.a));
    }

    // The step stands between beginRun and endRun as in a real run, and the image for the
    // comparison is taken only after the run has ended.
    beginRun(m);
    const StepOutcome outcome = stepInstruction(m);
    endRun(m);

    EXPECT_EQ(outcome, c.outcome);
    // Together with the next check this asks for exactly one trace record, holding the
    // instruction's own address. It applies to A5 as well, although that opcode is not executed.
    EXPECT_EQ(m.trace.entries[0], start);
    EXPECT_EQ(m.trace.next, 1);
    const std::string differences = describeDifferences(MachineImage::of(want), MachineImage::of(m));
    EXPECT_TRUE(differences.empty()) << differences;
}

// The checks are EXPECTs, so one wrong case does not keep the rest of the table from running.
void checkTable(std::span<const Vector> table) {
    for (const Vector& row : table) {
        for (const Case& c : expand(row)) check(c);
    }
}

// Each table has its own test so that a failure points to an instruction group. A new table needs
// a test here as well as an entry in allTables.
TEST(InstructionVectors, DataTransfer) { checkTable(dataTransfer); }
TEST(InstructionVectors, Arithmetic) { checkTable(arithmetic); }
TEST(InstructionVectors, Logic) { checkTable(logic); }
TEST(InstructionVectors, Boolean) { checkTable(boolean); }
TEST(InstructionVectors, Branching) { checkTable(branching); }

// Read only by the two tests below, which run no instructions. A table listed here without a test
// of its own would count as coverage while its rows are never executed. The array size has to grow
// with the list.
constexpr std::array<std::span<const Vector>, 5> allTables{
    std::span<const Vector>(dataTransfer), std::span<const Vector>(arithmetic), std::span<const Vector>(logic),
    std::span<const Vector>(boolean), std::span<const Vector>(branching)};

// Rows are expanded first, so a single "+n" row accounts for eight opcodes.
TEST(InstructionVectors, EveryOpcodeHasARow) {
    std::array<bool, 256> seen{};
    for (std::span<const Vector> table : allTables) {
        for (const Vector& row : table) {
            for (const Case& c : expand(row)) seen[c.code[0]] = true;
        }
    }
    // Gathers all the gaps into one message instead of failing at the first.
    std::string missing;
    for (unsigned op = 0; op < 256; ++op) {
        if (!seen[op]) missing += hex(op, 2) + " ";
    }
    EXPECT_TRUE(missing.empty()) << "opcodes without a state vector: " << missing;
}

// The rows give every instruction's bytes in full, and those that fall
// through check that PC lands after them; so the opcode table's lengths, which
// the disassembler and the code window step by, are the lengths the core runs.
TEST(InstructionVectors, OpcodeTableLengthsAreTheVectorsByteCounts) {
    for (std::span<const Vector> table : allTables) {
        for (const Vector& row : table) {
            // Every variant is looked up, so a wrong length for just one register of a "+n" row is
            // found too. "90 12 34" asks for a length of 3 at opcode 90.
            for (const Case& c : expand(row)) {
                EXPECT_EQ(opcodeFacts(c.code[0]).length, c.code.size())
                    << c.name << " (opcode " << hex(c.code[0], 2) << ", " << opcodeFacts(c.code[0]).pattern << ")";
            }
        }
    }
}

}  // namespace
}  // namespace tarno::test

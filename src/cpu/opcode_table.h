#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

// What is known of each of the 256 opcodes without executing it: its length,
// its machine cycles, how it leaves the straight line, whether it can write
// program memory, which operands it reads and writes, and the disassembler's
// pattern. Everything that needs these facts (disassembler, code window
// paging, the run loop and its self-loop test, the timed loop's look at the
// SFRs an instruction addresses, the pair chooser, the test generators) reads
// them here rather than decoding opcodes again.

namespace tarno {

// Jump: unconditional, no fall-through (SJMP, AJMP, LJMP, JMP [A+DPTR]).
// ConditionalJump: the relative branches that may fall through (JC, CJNE,
// DJNZ and the rest). Undefined: A5 alone.
enum class OpcodeKind : uint8_t { Plain, Jump, ConditionalJump, Call, Return, Undefined };

// One row of the disassembler's pattern table. An opcode takes the first row
// for which (opcode & mask) == value. In the text a single space separates the
// mnemonic from the operands, and the lower-case letters are operands filled
// from the instruction's bytes:
//   r  Rn from the opcode's low 3 bits        i  [R0]/[R1] from bit 0
//   m  #byte (1 byte)                          x  16-bit word, high first (2 bytes)
//   d  direct address (1 byte)                 b  bit address (1 byte)
//   j  relative target (1 byte)                a  11-bit absolute target (1 byte)
//   e,f  destination and source of opcode 85, whose encoding has the source
//        first (2 bytes together)
struct DisassemblyPattern {
    uint8_t mask;
    uint8_t value;
    std::string_view text;
    OpcodeKind kind;
};

inline constexpr std::array<DisassemblyPattern, 112> disassemblyPatterns{{
    {0x1F, 0x11, "ACALL a", OpcodeKind::Call},
    {0xF8, 0x28, "ADD A,r", OpcodeKind::Plain},
    {0xFF, 0x25, "ADD A,d", OpcodeKind::Plain},
    {0xFE, 0x26, "ADD A,i", OpcodeKind::Plain},
    {0xFF, 0x24, "ADD A,m", OpcodeKind::Plain},
    {0xF8, 0x38, "ADDC A,r", OpcodeKind::Plain},
    {0xFF, 0x35, "ADDC A,d", OpcodeKind::Plain},
    {0xFE, 0x36, "ADDC A,i", OpcodeKind::Plain},
    {0xFF, 0x34, "ADDC A,m", OpcodeKind::Plain},
    {0x1F, 0x01, "AJMP a", OpcodeKind::Jump},
    {0xF8, 0x58, "ANL A,r", OpcodeKind::Plain},
    {0xFF, 0x55, "ANL A,d", OpcodeKind::Plain},
    {0xFE, 0x56, "ANL A,i", OpcodeKind::Plain},
    {0xFF, 0x54, "ANL A,m", OpcodeKind::Plain},
    {0xFF, 0x52, "ANL d,A", OpcodeKind::Plain},
    {0xFF, 0x53, "ANL d,m", OpcodeKind::Plain},
    {0xFF, 0x82, "ANL C,b", OpcodeKind::Plain},
    {0xFF, 0xB0, "ANL C,/b", OpcodeKind::Plain},
    {0xFF, 0xB5, "CJNE A,d,j", OpcodeKind::ConditionalJump},
    {0xFF, 0xB4, "CJNE A,m,j", OpcodeKind::ConditionalJump},
    {0xF8, 0xB8, "CJNE r,m,j", OpcodeKind::ConditionalJump},
    {0xFE, 0xB6, "CJNE i,m,j", OpcodeKind::ConditionalJump},
    {0xFF, 0xE4, "CLR A", OpcodeKind::Plain},
    {0xFF, 0xC3, "CLR C", OpcodeKind::Plain},
    {0xFF, 0xC2, "CLR b", OpcodeKind::Plain},
    {0xFF, 0xF4, "CPL A", OpcodeKind::Plain},
    {0xFF, 0xB3, "CPL C", OpcodeKind::Plain},
    {0xFF, 0xB2, "CPL b", OpcodeKind::Plain},
    {0xFF, 0xD4, "DA A", OpcodeKind::Plain},
    {0xFF, 0x14, "DEC A", OpcodeKind::Plain},
    {0xF8, 0x18, "DEC r", OpcodeKind::Plain},
    {0xFF, 0x15, "DEC d", OpcodeKind::Plain},
    {0xFE, 0x16, "DEC i", OpcodeKind::Plain},
    {0xFF, 0x84, "DIV AB", OpcodeKind::Plain},
    {0xF8, 0xD8, "DJNZ r,j", OpcodeKind::ConditionalJump},
    {0xFF, 0xD5, "DJNZ d,j", OpcodeKind::ConditionalJump},
    {0xFF, 0x04, "INC A", OpcodeKind::Plain},
    {0xF8, 0x08, "INC r", OpcodeKind::Plain},
    {0xFF, 0x05, "INC d", OpcodeKind::Plain},
    {0xFE, 0x06, "INC i", OpcodeKind::Plain},
    {0xFF, 0xA3, "INC DPTR", OpcodeKind::Plain},
    {0xFF, 0x20, "JB b,j", OpcodeKind::ConditionalJump},
    {0xFF, 0x10, "JBC b,j", OpcodeKind::ConditionalJump},
    {0xFF, 0x40, "JC j", OpcodeKind::ConditionalJump},
    {0xFF, 0x73, "JMP [A+DPTR]", OpcodeKind::Jump},
    {0xFF, 0x30, "JNB b,j", OpcodeKind::ConditionalJump},
    {0xFF, 0x50, "JNC j", OpcodeKind::ConditionalJump},
    {0xFF, 0x70, "JNZ j", OpcodeKind::ConditionalJump},
    {0xFF, 0x60, "JZ j", OpcodeKind::ConditionalJump},
    {0xFF, 0x12, "LCALL x", OpcodeKind::Call},
    {0xFF, 0x02, "LJMP x", OpcodeKind::Jump},
    {0xF8, 0xE8, "MOV A,r", OpcodeKind::Plain},
    {0xFF, 0xE5, "MOV A,d", OpcodeKind::Plain},
    {0xFE, 0xE6, "MOV A,i", OpcodeKind::Plain},
    {0xFF, 0x74, "MOV A,m", OpcodeKind::Plain},
    {0xF8, 0xF8, "MOV r,A", OpcodeKind::Plain},
    {0xF8, 0xA8, "MOV r,d", OpcodeKind::Plain},
    {0xF8, 0x78, "MOV r,m", OpcodeKind::Plain},
    {0xFF, 0xF5, "MOV d,A", OpcodeKind::Plain},
    {0xF8, 0x88, "MOV d,r", OpcodeKind::Plain},
    {0xFF, 0x85, "MOV e,f", OpcodeKind::Plain},
    {0xFE, 0x86, "MOV d,i", OpcodeKind::Plain},
    {0xFF, 0x75, "MOV d,m", OpcodeKind::Plain},
    {0xFE, 0xF6, "MOV i,A", OpcodeKind::Plain},
    {0xFE, 0xA6, "MOV i,d", OpcodeKind::Plain},
    {0xFE, 0x76, "MOV i,m", OpcodeKind::Plain},
    {0xFF, 0xA2, "MOV C,b", OpcodeKind::Plain},
    {0xFF, 0x92, "MOV b,C", OpcodeKind::Plain},
    {0xFF, 0x90, "MOV DPTR,#x", OpcodeKind::Plain},
    {0xFF, 0x93, "MOVC A,[A+DPTR]", OpcodeKind::Plain},
    {0xFF, 0x83, "MOVC A,[A+PC]", OpcodeKind::Plain},
    {0xFE, 0xE2, "MOVX A,i", OpcodeKind::Plain},
    {0xFF, 0xE0, "MOVX A,[DPTR]", OpcodeKind::Plain},
    {0xFE, 0xF2, "MOVX i,A", OpcodeKind::Plain},
    {0xFF, 0xF0, "MOVX [DPTR],A", OpcodeKind::Plain},
    {0xFF, 0xA4, "MUL AB", OpcodeKind::Plain},
    {0xFF, 0x00, "NOP", OpcodeKind::Plain},
    {0xF8, 0x48, "ORL A,r", OpcodeKind::Plain},
    {0xFF, 0x45, "ORL A,d", OpcodeKind::Plain},
    {0xFE, 0x46, "ORL A,i", OpcodeKind::Plain},
    {0xFF, 0x44, "ORL A,m", OpcodeKind::Plain},
    {0xFF, 0x42, "ORL d,A", OpcodeKind::Plain},
    {0xFF, 0x43, "ORL d,m", OpcodeKind::Plain},
    {0xFF, 0x72, "ORL C,b", OpcodeKind::Plain},
    {0xFF, 0xA0, "ORL C,/b", OpcodeKind::Plain},
    {0xFF, 0xD0, "POP d", OpcodeKind::Plain},
    {0xFF, 0xC0, "PUSH d", OpcodeKind::Plain},
    {0xFF, 0x22, "RET", OpcodeKind::Return},
    {0xFF, 0x32, "RETI", OpcodeKind::Return},
    {0xFF, 0x23, "RL A", OpcodeKind::Plain},
    {0xFF, 0x33, "RLC A", OpcodeKind::Plain},
    {0xFF, 0x03, "RR A", OpcodeKind::Plain},
    {0xFF, 0x13, "RRC A", OpcodeKind::Plain},
    {0xFF, 0xD3, "SETB C", OpcodeKind::Plain},
    {0xFF, 0xD2, "SETB b", OpcodeKind::Plain},
    {0xFF, 0x80, "SJMP j", OpcodeKind::Jump},
    {0xF8, 0x98, "SUBB A,r", OpcodeKind::Plain},
    {0xFF, 0x95, "SUBB A,d", OpcodeKind::Plain},
    {0xFE, 0x96, "SUBB A,i", OpcodeKind::Plain},
    {0xFF, 0x94, "SUBB A,m", OpcodeKind::Plain},
    {0xFF, 0xC4, "SWAP A", OpcodeKind::Plain},
    {0xF8, 0xC8, "XCH A,r", OpcodeKind::Plain},
    {0xFF, 0xC5, "XCH A,d", OpcodeKind::Plain},
    {0xFE, 0xC6, "XCH A,i", OpcodeKind::Plain},
    {0xFE, 0xD6, "XCHD A,i", OpcodeKind::Plain},
    {0xF8, 0x68, "XRL A,r", OpcodeKind::Plain},
    {0xFF, 0x65, "XRL A,d", OpcodeKind::Plain},
    {0xFE, 0x66, "XRL A,i", OpcodeKind::Plain},
    {0xFF, 0x64, "XRL A,m", OpcodeKind::Plain},
    {0xFF, 0x62, "XRL d,A", OpcodeKind::Plain},
    {0xFF, 0x63, "XRL d,m", OpcodeKind::Plain},
    {0x00, 0x00, "?ILLEGAL", OpcodeKind::Undefined},
}};

// Machine cycles of each opcode (12 oscillator periods each), by high and low
// nibble as the data sheets give them; 0 for the undefined A5. A branch costs
// the same taken or not.
inline constexpr std::array<uint8_t, 256> machineCycles{
    1, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0_
    2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 1_
    2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 2_
    2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 3_
    2, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 4_
    2, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 5_
    2, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 6_
    2, 2, 2, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 7_
    2, 2, 2, 2, 4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  // 8_
    2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 9_
    2, 2, 1, 2, 4, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  // A_
    2, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  // B_
    2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // C_
    2, 2, 1, 1, 1, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2,  // D_
    2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // E_
    2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // F_
};

// What an instruction does with one of its operands. A write may depend on
// the data: JBC writes its bit back only when it was set.
struct OperandUse {
    bool read = false;
    bool written = false;
    constexpr bool any() const { return read || written; }
    friend constexpr OperandUse operator|(OperandUse x, OperandUse y) {
        return {x.read || y.read, x.written || y.written};
    }
    friend constexpr bool operator==(OperandUse, OperandUse) = default;
};

// A direct operand of an opcode (a direct byte address or a bit address):
// where it stands among the instruction's bytes, whether it is a bit, and
// whether the instruction writes it and reads it. SETB, CLR and MOV bit,C
// write a bit without reading it; CPL and JBC read it first.
struct DirectOperand {
    uint8_t offset = 0;  // 1 or 2; 0: none
    bool bit = false;
    bool written = false;
    bool read = false;
    friend constexpr bool operator==(const DirectOperand&, const DirectOperand&) = default;
};
// An opcode's direct operands in the order of their bytes, the unused ones
// last with offset 0. Only MOV dir,dir (85) has two, its source first.
struct DirectOperands {
    std::array<DirectOperand, 2> operands{};
    friend constexpr bool operator==(const DirectOperands&, const DirectOperands&) = default;
};

// Every operand an opcode reaches, beside its direct ones. A is A by name
// (CLR A, MOVC A,[A+DPTR], MUL AB, JZ); the SFR byte E0 addressed directly is
// a direct operand instead. The indirect byte and the MOVX byte addressed by
// R0 or R1 (bit 0 of the opcode) read that register first.
struct OperandFacts {
    DirectOperands direct;
    OperandUse accumulator;
    OperandUse bankRegister;  // Rn, n from the opcode's low three bits
    OperandUse indirect;      // the internal RAM byte at [R0] or [R1]
    OperandUse external;      // the MOVX byte, at [DPTR] or at P2 and [R0] or [R1]
    bool addressedByRi = false;
    bool readsProgram = false;  // MOVC
    uint8_t pushes = 0;         // bytes pushed onto the stack
    uint8_t pops = 0;           // bytes popped from it
    friend constexpr bool operator==(const OperandFacts&, const OperandFacts&) = default;
};

namespace opcode_detail {

inline constexpr OperandUse reads{true, false};
inline constexpr OperandUse writes{false, true};
inline constexpr OperandUse updates{true, true};

// How each mnemonic uses its operands. The first operand is the destination
// where there is one: written (MOV, CLR), read and written (ADD, INC, XCH),
// or only read (CJNE, JB, PUSH); the others are read, but for XCH and XCHD,
// which write both. testsA: JZ and JNZ read A without naming it.
struct MnemonicUse {
    std::string_view mnemonic;
    OperandUse first;
    OperandUse others;
    uint8_t pushes = 0;
    uint8_t pops = 0;
    bool testsA = false;
};

// Mnemonic, first operand, the others, bytes pushed, bytes popped, tests A.
inline constexpr std::array<MnemonicUse, 45> mnemonicUses{{
    {"ACALL", reads, {}, 2},
    {"ADD", updates, reads},
    {"ADDC", updates, reads},
    {"AJMP", reads, {}},
    {"ANL", updates, reads},
    {"CJNE", reads, reads},
    {"CLR", writes, {}},
    {"CPL", updates, {}},
    {"DA", updates, {}},
    {"DEC", updates, {}},
    {"DIV", updates, {}},
    {"DJNZ", updates, reads},
    {"INC", updates, {}},
    {"JB", reads, reads},
    {"JBC", updates, reads},
    {"JC", reads, {}},
    {"JMP", reads, {}},
    {"JNB", reads, reads},
    {"JNC", reads, {}},
    {"JNZ", reads, {}, 0, 0, true},
    {"JZ", reads, {}, 0, 0, true},
    {"LCALL", reads, {}, 2},
    {"LJMP", reads, {}},
    {"MOV", writes, reads},
    {"MOVC", writes, reads},
    {"MOVX", writes, reads},
    {"MUL", updates, {}},
    {"NOP", {}, {}},
    {"ORL", updates, reads},
    {"POP", writes, {}, 0, 1},
    {"PUSH", reads, {}, 1},
    {"RET", {}, {}, 0, 2},
    {"RETI", {}, {}, 0, 2},
    {"RL", updates, {}},
    {"RLC", updates, {}},
    {"RR", updates, {}},
    {"RRC", updates, {}},
    {"SETB", writes, {}},
    {"SJMP", reads, {}},
    {"SUBB", updates, reads},
    {"SWAP", updates, {}},
    {"XCH", updates, updates},
    {"XCHD", updates, updates},
    {"XRL", updates, reads},
    {"?ILLEGAL", {}, {}},
}};

// The mnemonic's row, or mnemonicUses.size() when it has none. An index, not
// a pointer: a pointer compared in a constant expression is refused by GCC
// under the undefined-behaviour sanitizer.
constexpr std::size_t findMnemonicUse(std::string_view mnemonic) {
    std::size_t row = 0;
    while (row < mnemonicUses.size() && mnemonicUses[row].mnemonic != mnemonic) ++row;
    return row;
}

}  // namespace opcode_detail

struct OpcodeFacts {
    uint8_t length;   // 1..3 bytes, the opcode included
    uint8_t cycles;   // machine cycles: 1, 2 or 4 (0 for A5)
    OpcodeKind kind;
    // SJMP, AJMP, LJMP and JMP [A+DPTR]: the pc goes elsewhere, always.
    bool unconditionalJump;
    // The next instruction may be the one that follows in memory: every
    // opcode but the jumps, calls, returns and A5.
    bool fallsThrough;
    // The pc may go elsewhere than to the next instruction: jumps, branches,
    // calls and returns.
    bool transfersControl;
    // The MOVX writes (F0, F2, F3): into program memory when code and data
    // memory are overlapped.
    bool writesCodeWhenOverlapped;
    OperandFacts operands;
    std::string_view pattern;  // the DisassemblyPattern text
};

// The lower-case letters of a pattern that stand for operands.
constexpr bool isPatternOperandLetter(char c) {
    return c == 'a' || c == 'b' || c == 'd' || c == 'e' || c == 'f' || c == 'i' || c == 'j' || c == 'm' ||
           c == 'r' || c == 'x';
}

namespace opcode_detail {

// How many instruction bytes an operand letter consumes.
constexpr uint8_t operandBytes(char letter) {
    switch (letter) {
    case 'm': case 'd': case 'b': case 'j': case 'a': case 'e': case 'f': return 1;
    case 'x': return 2;
    default: return 0;
    }
}

constexpr uint8_t patternLength(std::string_view text) {
    uint8_t length = 1;
    for (char c : text) length = static_cast<uint8_t>(length + operandBytes(c));
    return length;
}

// The operands of a pattern, each used as its mnemonic uses it (MnemonicUse),
// each direct one at the place its letter takes among the instruction's bytes.
constexpr OperandFacts operandFactsOf(std::string_view pattern) {
    OperandFacts facts;
    const std::size_t space = pattern.find(' ');
    const std::string_view mnemonic = pattern.substr(0, space);
    const std::size_t row = findMnemonicUse(mnemonic);
    if (row == mnemonicUses.size()) return facts;
    const MnemonicUse& use = mnemonicUses[row];
    facts.pushes = use.pushes;
    facts.pops = use.pops;
    if (use.testsA) facts.accumulator = reads;
    if (space == std::string_view::npos) return facts;
    const std::string_view operands = pattern.substr(space + 1);
    const bool movx = mnemonic == "MOVX";
    uint8_t offset = 1;
    std::size_t direct = 0;
    std::size_t start = 0;
    for (std::size_t index = 0; start <= operands.size(); ++index) {
        const std::size_t comma = operands.find(',', start);
        const std::string_view token = operands.substr(start, comma == std::string_view::npos ? comma : comma - start);
        start = comma == std::string_view::npos ? operands.size() + 1 : comma + 1;
        const OperandUse used = index == 0 ? use.first : use.others;
        if (token == "A" || token == "AB") facts.accumulator = facts.accumulator | used;
        if (token.starts_with("[A+")) {
            facts.accumulator = facts.accumulator | reads;
            facts.readsProgram = mnemonic == "MOVC";
        }
        if (token == "[DPTR]") facts.external = facts.external | used;
        if (token == "r") facts.bankRegister = facts.bankRegister | used;
        if (token == "i") {
            (movx ? facts.external : facts.indirect) = used;
            facts.addressedByRi = true;
        }
        for (char c : token) {
            const uint8_t bytes = operandBytes(c);
            if (bytes == 0) continue;
            if (c == 'd' || c == 'b' || c == 'e' || c == 'f') {
                // Opcode 85 (MOV e,f) has its source byte first.
                const uint8_t at = c == 'e' ? static_cast<uint8_t>(offset + 1)
                                   : c == 'f' ? static_cast<uint8_t>(offset - 1)
                                              : offset;
                facts.direct.operands[direct++] = {at, c == 'b', used.written, used.read};
            }
            offset = static_cast<uint8_t>(offset + bytes);
        }
    }
    std::array<DirectOperand, 2>& found = facts.direct.operands;
    if (found[1].offset != 0 && found[1].offset < found[0].offset) std::swap(found[0], found[1]);
    return facts;
}

constexpr const DisassemblyPattern& firstMatch(uint8_t opcode) {
    for (const DisassemblyPattern& row : disassemblyPatterns) {
        if ((opcode & row.mask) == row.value) return row;
    }
    return disassemblyPatterns.back();
}

constexpr std::array<OpcodeFacts, 256> buildOpcodeTable() {
    std::array<OpcodeFacts, 256> table{};
    for (unsigned opcode = 0; opcode < 256; ++opcode) {
        const DisassemblyPattern& row = firstMatch(static_cast<uint8_t>(opcode));
        const OpcodeKind kind = row.kind;
        const bool movxWrite = row.text.starts_with("MOVX ") && !row.text.starts_with("MOVX A,");
        table[opcode] = {.length = patternLength(row.text),
                         .cycles = machineCycles[opcode],
                         .kind = kind,
                         .unconditionalJump = kind == OpcodeKind::Jump,
                         .fallsThrough = kind == OpcodeKind::Plain || kind == OpcodeKind::ConditionalJump,
                         .transfersControl = kind != OpcodeKind::Plain && kind != OpcodeKind::Undefined,
                         .writesCodeWhenOverlapped = movxWrite,
                         .operands = operandFactsOf(row.text),
                         .pattern = row.text};
    }
    return table;
}

// Every mnemonic of the patterns says how it uses its operands.
constexpr bool everyMnemonicHasItsUse() {
    for (const DisassemblyPattern& row : disassemblyPatterns) {
        if (findMnemonicUse(row.text.substr(0, row.text.find(' '))) == mnemonicUses.size()) return false;
    }
    return true;
}

// The rows must not overlap: a row shadowed by an earlier one would be an
// instruction the disassembler can never show.
constexpr bool rowsAreDisjoint() {
    for (unsigned opcode = 0; opcode < 256; ++opcode) {
        unsigned matches = 0;
        for (std::size_t r = 0; r + 1 < disassemblyPatterns.size(); ++r) {
            const DisassemblyPattern& row = disassemblyPatterns[r];
            if ((opcode & row.mask) == row.value) ++matches;
        }
        if (matches != (opcode == 0xA5 ? 0u : 1u)) return false;
    }
    return true;
}

constexpr bool textsAreWellFormed() {
    for (const DisassemblyPattern& row : disassemblyPatterns) {
        if (row.text.empty() || row.text.size() > 15) return false;
        const std::size_t space = row.text.find(' ');
        const std::size_t mnemonicLength = space == std::string_view::npos ? row.text.size() : space;
        if (row.kind != OpcodeKind::Undefined && mnemonicLength > 5) return false;
        if (space != std::string_view::npos && row.text.find(' ', space + 1) != std::string_view::npos) return false;
        for (char c : row.text.substr(0, mnemonicLength)) {
            if (isPatternOperandLetter(c)) return false;
        }
    }
    return true;
}

}  // namespace opcode_detail

inline constexpr std::array<OpcodeFacts, 256> opcodeTable = opcode_detail::buildOpcodeTable();

static_assert(opcode_detail::rowsAreDisjoint(), "every opcode but A5 matches exactly one pattern row");
static_assert(opcode_detail::textsAreWellFormed(), "mnemonics of at most 5 letters, one space at most");
static_assert(opcode_detail::everyMnemonicHasItsUse(), "every mnemonic has its row in mnemonicUses");

constexpr const OpcodeFacts& opcodeFacts(uint8_t opcode) { return opcodeTable[opcode]; }

// The operands an opcode reads and writes, and its direct ones alone: what
// the timed loop looks at to find an instruction's timed SFRs.
constexpr const OperandFacts& operandFacts(uint8_t opcode) { return opcodeTable[opcode].operands; }
constexpr const DirectOperands& directOperands(uint8_t opcode) { return opcodeTable[opcode].operands.direct; }
constexpr bool hasDirectOperand(uint8_t opcode) { return directOperands(opcode).operands[0].offset != 0; }

// The opcodes that, executed onto their own address, make a jump to itself:
// the unconditional jumps to a fixed address, SJMP, AJMP and LJMP (not JMP
// [A+DPTR], whose target is computed). Nothing but an interrupt could leave one.
constexpr bool isJumpToSelf(uint8_t opcode) {
    const OpcodeFacts& facts = opcodeFacts(opcode);
    return facts.unconditionalJump && facts.length > 1;
}

static_assert([] {
    for (unsigned op = 0; op < 256; ++op)
        if (isJumpToSelf(static_cast<uint8_t>(op)) != (op == 0x02 || op == 0x80 || (op & 0x1F) == 0x01)) return false;
    return true;
}(), "the jumps to a fixed address are LJMP, SJMP and the eight AJMPs");

// Whether the instruction at start, of these bytes, jumps to its own
// address. Where the pc is after it says less: in timed mode an interrupt
// taken at its end can put the pc on that address (a jump at its vector)
// or move it from there.
constexpr bool jumpsToItself(uint16_t start, const std::array<uint8_t, 3>& bytes) {
    const uint8_t opcode = bytes[0];
    if (!isJumpToSelf(opcode)) return false;
    const auto next = static_cast<uint16_t>(start + opcodeFacts(opcode).length);
    uint16_t target = 0;
    if (opcode == 0x02) {
        target = static_cast<uint16_t>(bytes[1] << 8 | bytes[2]);
    } else if (opcode == 0x80) {
        target = static_cast<uint16_t>(next + static_cast<int8_t>(bytes[1]));
    } else {
        target = static_cast<uint16_t>((next & 0xF800) | (opcode & 0xE0) << 3 | bytes[1]);
    }
    return target == start;
}

// An instruction the run loop may run straight on from into a second one
// without a dispatch of its own: it goes on to the next instruction, never
// elsewhere, and never writes program memory (which could change that next
// instruction).
constexpr bool beginsPair(uint8_t opcode) {
    const OpcodeFacts& facts = opcodeFacts(opcode);
    return facts.fallsThrough && !facts.transfersControl && !facts.writesCodeWhenOverlapped;
}

// The mnemonic and the operand part of a pattern ("MOV" and "d,A" of "MOV d,A").
constexpr std::string_view patternMnemonic(std::string_view pattern) { return pattern.substr(0, pattern.find(' ')); }
constexpr std::string_view patternOperands(std::string_view pattern) {
    const std::size_t space = pattern.find(' ');
    return space == std::string_view::npos ? std::string_view{} : pattern.substr(space + 1);
}

}  // namespace tarno

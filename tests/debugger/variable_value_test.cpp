/*
 * Checks how the bytes of a variable become the text the debugger shows, and where in the machine
 * those bytes are read from. The first two tests give valueOfBytes raw bytes and a type chain
 * parsed by parseTypeChain, so no machine is involved. The last one fills a Machine, describes
 * variables by space and address, and compares the whole line from variableText. Expected texts
 * are matched exactly nearly throughout, so a change of wording or number format in either
 * function shows up here.
 */
#include "debugger/variable_value.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "symbols/symbol_parsers.h"

namespace tarno::test {
namespace {

struct ValueCase {
    const char* what;
    const char* chain;
    // In memory order, low byte first for integers. The size counts too, since it is passed on as
    // the number of bytes available.
    std::vector<uint8_t> bytes;
    const char* shown;
};

// The layout is filed under module "m", the same module name the tests pass to valueOfBytes.
ProgramSymbols withStruct() {
    ProgramSymbols symbols;
    StructType point{"m", "point", {}};
    point.members.push_back({"x", 0, "({2}SI:S)", parseTypeChain("({2}SI:S)")});
    point.members.push_back({"y", 2, "({1}SC:U)", parseTypeChain("({1}SC:U)")});
    // lo and hi share the byte at offset 3: SB0$3 is three bits from bit 0, SB3$5 five bits from
    // bit 3. The byte 0x2D (00101 101) therefore gives 5 for both.
    point.members.push_back({"lo", 3, "({1}SB0$3:U)", parseTypeChain("({1}SB0$3:U)")});
    point.members.push_back({"hi", 3, "({1}SB3$5:U)", parseTypeChain("({1}SB3$5:U)")});
    symbols.structs.push_back(point);
    return symbols;
}

TEST(VariableValue, EachTypeReadsItsBytes) {
    // Signed bit fields are extended from their own top bit: 0x6D holds 1101 in bits 3 to 6, which
    // is 13 unsigned and 13 - 16 = -3 signed. Generic pointers carry the address in the first two
    // bytes, low first, and the space tag in the third.
    const ValueCase cases[] = {
        {"unsigned char", "({1}SC:U)", {0x41}, "65 'A'"},
        {"unsigned char, not printable", "({1}SC:U)", {0xC8}, "200 (0xC8)"},
        {"signed char", "({1}SC:S)", {0xC8}, "-56 (0xC8)"},
        {"int", "({2}SI:S)", {0xFE, 0xFF}, "-2 (0xFFFE)"},
        {"unsigned int", "({2}SI:U)", {0xD2, 0x04}, "1234 (0x04D2)"},
        {"long", "({4}SL:S)", {0x60, 0x79, 0xFE, 0xFF}, "-100000 (0xFFFE7960)"},
        {"long long", "({8}SI:S)", {1, 0, 0, 0, 0, 0, 0, 0x80}, "-9223372036854775807 (0x8000000000000001)"},
        {"float", "({4}SF:S)", {0x00, 0x00, 0xC0, 0x3F}, "1.5"},
        {"bool", "({1}:S)", {1}, "1 (true)"},
        {"generic pointer to xdata", "({3}DG,SC:U)", {0x34, 0x12, 0x00}, "xdata:0x1234"},
        {"generic pointer to data", "({3}DG,SC:U)", {0x30, 0x00, 0x40}, "idata:0x30"},
        {"generic pointer to pdata", "({3}DG,SC:U)", {0x10, 0x00, 0x60}, "pdata:0x10"},
        {"generic pointer to code", "({3}DG,SC:U)", {0x40, 0x01, 0x80}, "code:0x0140"},
        {"generic pointer, tag unknown", "({3}DG,SC:U)", {0x40, 0x01, 0x17}, "0x0140 (tag 0x17 not known)"},
        {"code pointer", "({2}DC,SC:U)", {0x40, 0x01}, "code:0x0140"},
        {"xdata pointer", "({2}DX,SI:S)", {0x00, 0x20}, "xdata:0x2000"},
        {"data pointer", "({1}DD,SC:U)", {0x22}, "data:0x22"},
        {"idata pointer", "({1}DI,SC:U)", {0x90}, "idata:0x90"},
        {"pdata pointer", "({1}DP,SC:U)", {0x05}, "pdata:0x05"},
        {"array of int", "({6}DA3d,SI:S)", {1, 0, 0xFE, 0xFF, 3, 0}, "{1 (0x0001), -2 (0xFFFE), 3 (0x0003)}"},
        {"array of arrays", "({4}DA2d,DA2d,SC:U)", {0x61, 0x62, 0x63, 0x64}, "{{97 'a', 98 'b'}, {99 'c', 100 'd'}}"},
        {"array without length", "({0}DA0d,SC:U)", {}, "{} (length not known)"},
        {"struct with bit fields", "({4}STpoint:S)", {3, 0, 'p', 0x2D}, "{x = 3 (0x0003), y = 112 'p', lo = 5, hi = 5}"},
        {"signed bit field, negative", "({1}SB3$4:S)", {0x6D}, "-3"},
        {"signed bit field, positive", "({1}SB3$4:S)", {0x3D}, "7"},
        {"signed bit field, the least", "({1}SB0$4:S)", {0x08}, "-8"},
        {"signed bit field of one bit", "({1}SB7$1:S)", {0x80}, "-1"},
        {"unsigned bit field, top bit set", "({1}SB3$4:U)", {0x6D}, "13"},
        {"struct without layout", "({2}STother:S)", {1, 2}, "struct other (layout not known)"},
        {"unknown specifier", "({2}SQ:U)", {1, 2}, "not known"},
        {"bytes missing", "({2}SI:U)", {1}, "not known"},
    };
    const ProgramSymbols symbols = withStruct();
    for (const ValueCase& c : cases) {
        const ParsedType type = parseTypeChain(c.chain);
        EXPECT_EQ(valueOfBytes(symbols, "m", type, c.bytes.data(), c.bytes.size()), c.shown) << c.what;
    }
}

TEST(VariableValue, LongArraysAreShownWholeAndStructsThatHoldThemselvesAreCut) {
    ProgramSymbols symbols;
    StructType loop{"m", "loop", {}};
    // The member has the size and offset of the struct itself, so descending into it never uses up
    // bytes, and only a limit on the nesting can end it.
    loop.members.push_back({"again", 0, "({4}STloop:S)", parseTypeChain("({4}STloop:S)")});
    symbols.structs.push_back(loop);
    std::vector<uint8_t> bytes(400, 7);
    bytes.back() = 'z';
    const std::string array = valueOfBytes(symbols, "m", parseTypeChain("({400}DA400d,SC:U)"), bytes.data(), 400);
    EXPECT_TRUE(array.ends_with(", 7 (0x07), 122 'z'}")) << array;
    // Commas can be counted because no element's text contains one: 399 separators make 400
    // elements.
    std::size_t elements = 1;
    for (char c : array) elements += c == ',' ? 1 : 0;
    EXPECT_EQ(elements, 400u) << "every element";
    // More elements than the bytes read: those there, and where it ends.
    const std::string beyond = valueOfBytes(symbols, "m", parseTypeChain("({8}DA4d,SI:S)"), bytes.data(), 5);
    // Five bytes hold two whole ints; the odd fifth byte is half of the third element and is not
    // shown as a value.
    EXPECT_EQ(beyond, "{1799 (0x0707), 1799 (0x0707), ...}");
    // Only the presence of "not known" is checked, so the depth of the cut is free to change.
    const std::string nested = valueOfBytes(symbols, "m", parseTypeChain("({4}STloop:S)"), bytes.data(), 4);
    EXPECT_NE(nested.find("not known"), std::string::npos) << nested;
}

// Leaves the address and the register and stack fields at their defaults; the test sets those it
// needs.
Variable variable(std::string name, const char* chain, char space) {
    Variable v;
    v.name = std::move(name);
    v.rawType = chain;
    v.type = parseTypeChain(chain);
    v.space = space;
    return v;
}

TEST(VariableValue, EachSpaceIsReadAndWhatTheFileLeavesOpenIsNotKnown) {
    Machine m;
    m.iram[0x08] = 0x2A;
    m.iram[0x1F] = 0x11;       // r7 of bank 3
    // Bit addresses below 0x80 count from byte 0x20: 0x22 is byte 0x20 + 4, bit 2, hence mask
    // 0x04.
    m.iram[0x24] = 0x04;       // bit 0x22
    // The same address as P1 below, with another value, so reading the wrong one of the two spaces
    // would show.
    m.iram[0x90] = 0x55;       // idata
    m.sfr.at(0x8A) = 0x34;     // TL0
    m.sfr.at(0x8C) = 0x12;     // TH0
    m.sfr.at(0x90) = 0x02;     // P1, bit 0x91 set
    (*m.external)[0x0200] = 0x99;
    (*m.program)[0x0140] = 'h';
    // Bank 3 starts at 0x18, which puts r7 at 0x1F. With bank 0 selected, r would be read from
    // 0x07.
    m.cpu.psw = 0x18;          // bank 3
    // Stays empty, so _bp has no address for the stack variable below.
    ProgramSymbols symbols;
    struct Case {
        Variable v;
        const char* shown;
    };
    std::vector<Case> cases;
    auto add = [&](Variable v, std::optional<uint32_t> address, const char* shown) {
        v.address = address;
        cases.push_back({std::move(v), shown});
    };
    add(variable("d", "({1}SC:U)", 'E'), 0x08, "d = 42 '*'");
    add(variable("i", "({1}SC:U)", 'G'), 0x90, "i = 85 'U'");
    add(variable("x", "({1}SC:U)", 'F'), 0x0200, "x = 153 (0x99)");
    add(variable("c", "({1}SC:U)", 'D'), 0x0140, "c = 104 'h'");
    // A 16-bit SFR address names two registers: the low byte 0x8A is TL0, the high byte 0x8C is
    // TH0, giving 0x1234.
    add(variable("t0", "({2}SI:U)", 'I'), 0x8C8A, "t0 = 4660 (0x1234)");
    add(variable("b", "({1}SB0$1:U)", 'H'), 0x22, "b = 1");
    add(variable("p11", "({1}SX:U)", 'J'), 0x91, "p11 = 1");
    add(variable("nobit", "({1}SB0$1:U)", 'H'), std::nullopt, "nobit: not known (no bit address in the symbol file)");
    add(variable("noaddr", "({2}SI:S)", 'E'), std::nullopt, "noaddr: not known (no address in the symbol file)");
    add(variable("notype", "({2}QQ:S)", 'E'), 0x08, "notype: not known (no type in the symbol file)");
    add(variable("where", "({1}SC:U)", 'Z'), 0x08, "where: not known (its space is not known)");
    Variable r = variable("r", "({1}SC:U)", 'R');
    r.inRegisters = true;
    r.registers = {7};
    add(r, std::nullopt, "r = 17 (0x11)");
    Variable gone = variable("gone", "({2}SI:S)", 'R');
    // In registers, but with an empty register list: this pair is what is reported as optimised
    // away.
    gone.inRegisters = true;
    add(gone, std::nullopt, "gone: not known (optimised away)");
    Variable stacked = variable("s", "({1}SC:U)", 'B');
    stacked.onStack = true;
    stacked.stackOffset = 1;
    add(stacked, std::nullopt,
        "s: not known (the frame pointer _bp has no address: no map or NoICE file beside the symbols)");
    for (const Case& c : cases) EXPECT_EQ(variableText(m, symbols, c.v), c.shown) << c.v.name;
}

}  // namespace
}  // namespace tarno::test

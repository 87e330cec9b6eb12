// Expressions evaluated against the program of expression_program.h, as E
// shows them, and the value trees they give.
#include <gtest/gtest.h>

#include <string>

#include "debugger/c_types.h"
#include "debugger/evaluator.h"
#include "debugger/examine.h"
#include "debugger/value_text.h"
#include "expression_program.h"

namespace tarno::test {
namespace {

// One row: the text as typed, and the whole line expected for it, either "text = value" or "text:
// reason".
struct Shown {
    const char* text;
    const char* shown;
};

// Adds two ways into the evaluator on top of the machine and symbols that SetUp fills: shown()
// checks the finished line, value() gives the Value itself for tests of types and locations.
class ExpressionValue : public ExpressionProgram {
protected:
    std::string shown(const char* text) { return examineText(m, symbols, text); }
    // Names are looked up from the machine's current pc, which SetUp puts in main, so a local such
    // as r is found without its function's name. The registers are read as they are at the call,
    // so a test may change m between two calls.
    Value value(const char* text) { return evaluate(text, EvaluationPlace{m, symbols, m.cpu.pc}); }
    void expectAll(std::initializer_list<Shown> cases) {
        for (const Shown& c : cases) EXPECT_EQ(shown(c.text), c.shown) << c.text;
    }
};

// A bare name is echoed as the symbol's own name and not as typed: the blanks around `  count `
// go, and r becomes main.r. In the other tests the typed expression is what stands before the
// value.
TEST_F(ExpressionValue, NamesAloneShowAsTheyAlwaysDid) {
    expectAll({
        {"count", "count = 1000 (0x03E8)"},
        {"  count ", "count = 1000 (0x03E8)"},
        {"pt", "pt = {x = 3 (0x0003), y = 112 'p', next = idata:0x30}"},
        {"r", "main.r = 258 (0x0102)"},
        {"main.r", "main.r = 258 (0x0102)"},
        {"gone", "main.gone: not known (optimised away)"},
        {"ready", "ready = 1"},
        {"nosuch", "nosuch is not known"},
        {"m.c:nosuch", "m.c:nosuch is not known"},
    });
}

// Covers reads through each kind of pointer in the program, and the C rules for arithmetic on
// them. Steps count elements, not bytes: table lies at xdata 0x0110 with 2-byte ints, so `table +
// 1` is 0x0112, and `&table[3] - xp` is (0x0116 - 0x0112) / 2 = 2.
TEST_F(ExpressionValue, MembersElementsAndPointers) {
    // The values come from the bytes SetUp stores, low byte first. The flags byte 0x6D is 0110
    // 1101 in binary: its low three bits, 101, give lo = 5, and the next four, 1101, give d = -3
    // as a signed field. The pointer gp holds 14 01 00, whose third byte 00 selects xdata, so
    // `*gp` reads xdata 0x0114. The local r has its low byte in R6 and its high byte in R7: 2 + 1
    // * 256 = 258.
    expectAll({
        {"pt.x", "pt.x = 3 (0x0003)"},
        {"pt.y", "pt.y = 112 'p'"},
        {"pt.next->y", "pt.next->y = 112 'p'"},
        {"pt.next->next->next->x + 1", "pt.next->next->next->x + 1 = 4 (0x0004)"},
        {"(*pt.next).x", "(*pt.next).x = 3 (0x0003)"},
        {"table[1]", "table[1] = -2 (0xFFFE)"},
        {"table[3]", "table[3] = 4 (0x0004)"},
        {"2[table]", "2[table] = 3 (0x0003)"},
        {"table[4]", "table[4] = 0 (0x0000)"},  // C reads on past the end, in xdata
        {"*xp", "*xp = -2 (0xFFFE)"},
        {"xp[1]", "xp[1] = 3 (0x0003)"},
        {"*(xp + 2)", "*(xp + 2) = 4 (0x0004)"},
        {"*gp", "*gp = 3 (0x0003)"},
        {"gp[-1]", "gp[-1] = -2 (0xFFFE)"},
        {"*cp", "*cp = 72 'H'"},
        {"cp[1]", "cp[1] = 105 'i'"},
        {"*ip", "*ip = 90 'Z'"},
        {"*table", "*table = 1 (0x0001)"},
        {"*&count", "*&count = 1000 (0x03E8)"},
        {"&count", "&count = data:0x36"},
        {"&table[2]", "&table[2] = xdata:0x0114"},
        {"&pt.y", "&pt.y = data:0x32"},
        {"table + 1", "table + 1 = xdata:0x0112"},
        {"xp - 1", "xp - 1 = xdata:0x0110"},
        {"&table[3] - xp", "&table[3] - xp = 2 (0x0002)"},
        {"msg", "msg = {72 'H', 105 'i', 0 (0x00)}"},
        {"msg[0]", "msg[0] = 72 'H'"},
        {"flags.lo", "flags.lo = 5"},
        {"flags.d", "flags.d = -3"},
        {"flags.d * 2", "flags.d * 2 = -6 (0xFFFA)"},
        {"uw.w", "uw.w = 4660 (0x1234)"},
        {"uw.b[1]", "uw.b[1] = 18 (0x12)"},
        {"uw.b", "uw.b = {52 '4', 18 (0x12)}"},
        {"ratio", "ratio = 1.5"},
        {"ratio * 2", "ratio * 2 = 3"},
        {"ratio > 1", "ratio > 1 = 1 (0x0001)"},
        {"(int)ratio", "(int)ratio = 1 (0x0001)"},
        {"(float)count / 8", "(float)count / 8 = 125"},
        {"r + 1", "r + 1 = 259 (0x0103)"},
        {"ready + 1", "ready + 1 = 2 (0x0002)"},
        {"main.r * 2", "main.r * 2 = 516 (0x0204)"},
    });
}

// The number of hex digits shows the type of a result: four for an int, eight for a long, sixteen
// for a long long. A change in promotion thus fails a row even where the decimal value stays
// right, as in `big & 0xFF`, which must remain an unsigned long.
TEST_F(ExpressionValue, IntegerArithmeticFollowsCsPromotionsWithSdccsSizes) {
    // Some rows by their numbers: `-1 < 0u` compares 65535 with 0 and is false. `(int)big` keeps
    // the low 16 bits, 0xBEEF, which is 48879 - 65536 = -16657. Division cuts toward zero, so -7 /
    // 2 is -3, and the remainder -1 makes up for it: -3 * 2 - 1 = -7. A right shift of a negative
    // int keeps its sign. `gp == &table[2]` compares a generic pointer with an xdata one, and they
    // are equal because both mean xdata 0x0114.
    expectAll({
        {"1 + 2 * 3", "1 + 2 * 3 = 7 (0x0007)"},
        {"small + small", "small + small = 400 (0x0190)"},    // unsigned char promoted to int
        {"neg", "neg = -2 (0xFE)"},
        {"neg * 3", "neg * 3 = -6 (0xFFFA)"},
        {"32767 + 1", "32767 + 1 = -32768 (0x8000)"},         // int wraps at 16 bits
        {"32767L + 1", "32767L + 1 = 32768 (0x00008000)"},
        {"-1 < 0u", "-1 < 0u = 0 (0x0000)"},                  // -1 becomes unsigned int
        {"-1 < 0", "-1 < 0 = 1 (0x0001)"},
        {"-1L < 0u", "-1L < 0u = 1 (0x0001)"},                // long holds every unsigned int
        {"0xFFFF + 1", "0xFFFF + 1 = 0 (0x0000)"},
        {"big", "big = 3735928559 (0xDEADBEEF)"},
        {"big >> 16", "big >> 16 = 57005 (0x0000DEAD)"},
        {"big & 0xFF", "big & 0xFF = 239 (0x000000EF)"},
        {"(unsigned char)big", "(unsigned char)big = 239 (0xEF)"},
        {"(signed char)big", "(signed char)big = -17 (0xEF)"},
        {"(int)big", "(int)big = -16657 (0xBEEF)"},
        {"(long long)big", "(long long)big = 3735928559 (0x00000000DEADBEEF)"},
        {"(_Bool)count", "(_Bool)count = 1 (true)"},
        {"-count", "-count = -1000 (0xFC18)"},
        {"~0", "~0 = -1 (0xFFFF)"},
        {"~0u", "~0u = 65535 (0xFFFF)"},
        {"!count", "!count = 0 (0x0000)"},
        {"!!count", "!!count = 1 (0x0001)"},
        {"-7 / 2", "-7 / 2 = -3 (0xFFFD)"},
        {"-7 % 2", "-7 % 2 = -1 (0xFFFF)"},
        {"7u / 2", "7u / 2 = 3 (0x0003)"},
        {"-32768 / -1", "-32768 / -1 = 32768 (0x00008000)"},  // 32768 is a long, so is the quotient
        {"(int)-32768 / -1", "(int)-32768 / -1 = -32768 (0x8000)"},
        {"1 << 15", "1 << 15 = -32768 (0x8000)"},
        {"1L << 31", "1L << 31 = -2147483648 (0x80000000)"},
        {"-16 >> 2", "-16 >> 2 = -4 (0xFFFC)"},
        {"0xF0 ^ 0xFF", "0xF0 ^ 0xFF = 15 (0x000F)"},
        {"5 | 2", "5 | 2 = 7 (0x0007)"},
        {"count == 1000 && small == 200", "count == 1000 && small == 200 = 1 (0x0001)"},
        {"count != 1000 || neg >= 0", "count != 1000 || neg >= 0 = 0 (0x0000)"},
        {"'A' + 1", "'A' + 1 = 66 (0x0042)"},
        {"(char)('A' + 1)", "(char)('A' + 1) = 66 'B'"},
        {"0x7FFFFFFFFFFFFFFF + 1", "0x7FFFFFFFFFFFFFFF + 1 = -9223372036854775808 (0x8000000000000000)"},
        {"gp == &table[2]", "gp == &table[2] = 1 (0x0001)"},
        {"xp != 0", "xp != 0 = 1 (0x0001)"},
        {"!xp", "!xp = 0 (0x0000)"},
    });
}

// The same number can name different bytes: at 0x90 internal RAM holds 0x5A and the SFRs hold
// 0xA5, so `[0x90]` and `sfr[0x90]` must differ. Registers act as unsigned operands and are
// promoted like any unsigned char, which lets `R7 * 256 + R6` reach 258.
TEST_F(ExpressionValue, RegistersAndMemories) {
    // Casts between pointers add or drop the tag byte. `(int *)&count` turns a data pointer into a
    // generic one with tag 0x40, so as a long it is 0x400036 = 4194358. `(char __code *)gp` drops
    // the tag and keeps only the address 0x0114, now meant for code memory.
    expectAll({
        {"A", "A = 65 'A'"},
        {"B", "B = 7 (0x07)"},
        {"DPTR", "DPTR = 4660 (0x1234)"},
        {"DPL", "DPL = 52 '4'"},
        {"SP", "SP = 80 'P'"},
        {"PC", "PC = 32 (0x0020)"},
        {"R6", "R6 = 2 (0x02)"},
        {"R7 * 256 + R6", "R7 * 256 + R6 = 258 (0x0102)"},
        {"[0x36]", "[0x36] = 232 (0xE8)"},
        {"[0x90]", "[0x90] = 90 'Z'"},       // internal RAM, not the SFR
        {"idata[0x90]", "idata[0x90] = 90 'Z'"},
        {"sfr[0x90]", "sfr[0x90] = 165 (0xA5)"},
        {"xdata[0x100]", "xdata[0x100] = 239 (0xEF)"},
        {"code[0x200]", "code[0x200] = 72 'H'"},
        {"*(unsigned long __xdata *)0x100", "*(unsigned long __xdata *)0x100 = 3735928559 (0xDEADBEEF)"},
        {"((struct point __data *)0x30)->y", "((struct point __data *)0x30)->y = 112 'p'"},
        {"*(struct point __idata *)0x30", "*(struct point __idata *)0x30 = {x = 3 (0x0003), y = 112 'p', next = idata:0x30}"},
        // A generic pointer made of a number takes its tag from the number's third byte, as SDCC's do.
        {"(struct point *)0x30", "(struct point *)0x30 = xdata:0x0030"},
        {"(struct point *)0x400030", "(struct point *)0x400030 = idata:0x30"},
        {"((struct point *)0x400030)->x", "((struct point *)0x400030)->x = 3 (0x0003)"},
        {"(int *)xp", "(int *)xp = xdata:0x0112"},
        {"*(int *)xp", "*(int *)xp = -2 (0xFFFE)"},
        {"(char __code *)gp", "(char __code *)gp = code:0x0114"},
        {"(long)gp", "(long)gp = 276 (0x00000114)"},
        {"(long)(int *)&count", "(long)(int *)&count = 4194358 (0x00400036)"},
        {"[R0 + 0x30]", "[R0 + 0x30] = 3 (0x03)"},
    });
}

// The line starts with the whole text as typed, and the reason after the colon speaks of the part
// that failed. Errors of parsing, of types, of lookup and of the values themselves all arrive in
// this form.
TEST_F(ExpressionValue, ErrorsAreValuesWithTheirReasons) {
    // Some of these depend on values and not on types: `small - 200` is 0 only because small holds
    // 200, and a 16-bit int takes shift counts from 0 to 15. Columns count in the whole text, so
    // in `(int)1e3` the number starts at column 6, after the five characters of the cast. R8 is no
    // register, so it is looked up as a name and not found.
    expectAll({
        {"nosuch + 1", "nosuch + 1: nosuch is not known"},
        {"gone + 1", "gone + 1: not known (optimised away)"},
        {"*count", "*count: cannot dereference an int"},
        {"*ratio", "*ratio: cannot dereference a float"},
        {"*pt", "*pt: cannot dereference a struct point"},
        {"count.x", "count.x: .x needs a struct or union, not an int"},
        {"pt.z", "pt.z: struct point has no member z"},
        {"uw.z", "uw.z: union word has no member z"},
        {"count->x", "count->x: ->x needs a pointer, not an int"},
        {"count[1]", "count[1]: [] needs an array or a pointer, not an int"},
        {"table[ratio]", "table[ratio]: the index must be an integer, not a float"},
        {"count / 0", "count / 0: division by zero"},
        {"count % (small - 200)", "count % (small - 200): division by zero"},
        {"1 << 16", "1 << 16: the shift count 16 is out of range for an int"},
        {"1 << -1", "1 << -1: the shift count -1 is out of range for an int"},
        {"pt + 1", "pt + 1: cannot apply + to a struct point and an int"},
        {"ratio % 2", "ratio % 2: cannot apply % to a float and an int"},
        {"~ratio", "~ratio: cannot apply ~ to a float"},
        {"-xp", "-xp: cannot apply - to an int __xdata *"},
        {"xp * 2", "xp * 2: cannot apply * to an int __xdata * and an int"},
        {"&r", "&r: cannot take the address of a register"},
        {"&ready", "&ready: cannot take the address of a bit"},
        {"&flags.d", "&flags.d: cannot take the address of a bit field"},
        {"&A", "&A: cannot take the address of an SFR"},
        {"&PC", "&PC: cannot take the address of the PC"},
        {"&1", "&1: cannot take the address of a value that is in no memory"},
        {"(struct nosuch *)0", "(struct nosuch *)0: the program has no struct or union nosuch"},
        {"(struct point)count", "(struct point)count: cannot cast to a struct point"},
        {"(int)pt", "(int)pt: cannot cast a struct point to int"},
        {"(void *)ratio", "(void *)ratio: cannot cast a float to a pointer"},
        {"*(void *)xp", "*(void *)xp: cannot dereference a pointer to void"},
        {"(int)1e3", "(int)1e3: unexpected 'e' in the number at column 6"},
        {"sfr[0x10]", "sfr[0x10]: sfr is read at 0x80-0xFF"},
        {"[0x100]", "[0x100]: internal RAM is read at 0x00-0xFF"},
        {"xdata[-1]", "xdata[-1]: xdata is read at 0x00-0xFFFF"},
        {"xdata[ratio]", "xdata[ratio]: the address in xdata[] must be an integer, not a float"},
        {"count &&", "count &&: an operand is missing at the end"},
        {"pt && 1", "pt && 1: cannot apply && to a struct point"},
        {"R8", "R8 is not known"},
    });
}

// `count / 0` and `*count` are errors when evaluated, so the first two rows pass only if the right
// side is skipped. The last row proves that the error does come through once the left side leaves
// the result open.
TEST_F(ExpressionValue, AndAndOrReadTheirRightSideOnlyWhenTheLeftDoesNotDecide) {
    expectAll({
        {"0 && count / 0", "0 && count / 0 = 0 (0x0000)"},
        {"1 || *count", "1 || *count = 1 (0x0001)"},
        {"1 && count / 0", "1 && count / 0: division by zero"},
    });
}

// A location is carried along with the value through members, indexing and dereferencing, and is
// lost once an operator computes something new: `count + 1` is nowhere.
TEST_F(ExpressionValue, EachValueKnowsWhereItLives) {
    const Value member = value("pt.y");
    EXPECT_EQ(locationText(member.where), "data:0x32");
    EXPECT_EQ(member.where.size, 1u);
    const Value field = value("flags.d");
    // A bit field is located by its byte and its bits within that byte: d starts at bit 3 of data
    // 0x42, just above the three bits of lo, and is 4 bits wide.
    EXPECT_EQ(field.where.space, Space::Data);
    EXPECT_EQ(field.where.address, 0x42u);
    EXPECT_EQ(field.where.bitStart, 3);
    EXPECT_EQ(field.where.bitWidth, 4);
    EXPECT_EQ(locationText(value("table[2]").where), "xdata:0x0114");
    EXPECT_EQ(locationText(value("*gp").where), "xdata:0x0114");
    EXPECT_EQ(locationText(value("*ip").where), "idata:0x90");
    EXPECT_EQ(locationText(value("*cp").where), "code:0x0200");
    EXPECT_EQ(locationText(value("r").where), "R6,R7 of bank 0");
    EXPECT_EQ(locationText(value("ready").where), "bit 0x05");
    // A register pair lists its places with the low byte first, DPL at 0x82 and then DPH at 0x83,
    // in the same order as the value's bytes.
    EXPECT_EQ(locationText(value("DPTR").where), "sfr:0x82,0x83");
    EXPECT_EQ(locationText(value("PC").where), "PC");
    EXPECT_EQ(locationText(value("count + 1").where), "nowhere");
    m.cpu.psw = 0x10;  // bank 2: R6 is internal RAM 16
    EXPECT_EQ(locationText(value("R6").where), "R6 of bank 2");
    // Each bank has eight registers, so R6 of bank 2 is at 2 * 8 + 6 = 22, which is 0x16. The bank
    // is switched last in this test because the check of r above expects bank 0.
    EXPECT_EQ(value("R6").where.places[0], 0x16);
}

// Walks a struct, an array and a set of bit fields one level at a time through childrenOf, whose
// last argument limits how many children come back. Each child is a full Value, so it can be
// named, printed, located or followed like the result of an expression.
TEST_F(ExpressionValue, AStructIsATreeOfItsMembersEachWithItsTypeAndTexts) {
    const Value pt = value("pt");
    const Children members = childrenOf(symbols, pt, 100);
    // This has to stop the test on another count, because the loop below indexes three items
    // without checking again.
    ASSERT_EQ(members.items.size(), 3u);
    EXPECT_FALSE(members.cut);
    const struct {
        const char* name;
        const char* type;
        const char* c;
        const char* hex;
        const char* where;
    } expected[] = {
        {"x", "int", "3", "0x0003", "data:0x30"},
        {"y", "unsigned char", "112 'p'", "0x70", "data:0x32"},
        {"next", "struct point *", "idata:0x30", "0x400030", "data:0x33"},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        const Child& child = members.items[i];
        EXPECT_EQ(child.name, expected[i].name);
        EXPECT_EQ(typeName(symbols, child.value.module, child.value.type), expected[i].type) << child.name;
        const auto leaf = leafText(child.value.type, child.value.bytes);
        // leafText may give nothing, so its result is tested before the -> below uses it.
        ASSERT_TRUE(leaf) << child.name;
        EXPECT_EQ(leaf->c, expected[i].c) << child.name;
        // The hex text of a generic pointer keeps all three bytes, so next reads 0x400030 with its
        // tag 0x40, while the C text shows the tag as the memory's name, idata:0x30.
        EXPECT_EQ(leaf->hex, expected[i].hex) << child.name;
        EXPECT_EQ(locationText(child.value.where), expected[i].where) << child.name;
    }
    // The pointer followed: the struct again, from its own address.
    const Value next = pointedTo(m, symbols, members.items[2].value);
    // The texts agree although one struct is located in data and the other in idata: below 0x80
    // both names reach the same internal RAM. The location is the pointer's own, so it reads
    // idata:0x30 and not data:0x30.
    EXPECT_EQ(shownText(symbols, next), shownText(symbols, pt));
    EXPECT_EQ(locationText(next.where), "idata:0x30");

    const Children elements = childrenOf(symbols, value("table"), 100);
    ASSERT_EQ(elements.items.size(), 4u);
    EXPECT_EQ(elements.items[1].name, "[1]");
    EXPECT_EQ(leafText(elements.items[1].value.type, elements.items[1].value.bytes)->c, "-2");
    // The address of an element is the array's start plus the index times the element's size:
    // 0x0110 + 3 * 2 = 0x0116.
    EXPECT_EQ(locationText(elements.items[3].value.where), "xdata:0x0116");
    const Children few = childrenOf(symbols, value("table"), 2);
    EXPECT_EQ(few.items.size(), 2u);
    // Two of the four elements fit the limit, and cut is how a caller learns that others were left
    // out.
    EXPECT_TRUE(few.cut) << "no more children than asked for";

    const Children bits = childrenOf(symbols, value("flags"), 100);
    ASSERT_EQ(bits.items.size(), 2u);
    EXPECT_EQ(typeName(symbols, "m", bits.items[1].value.type), "int : 4");
    EXPECT_EQ(leafText(bits.items[1].value.type, bits.items[1].value.bytes)->c, "-3");
    // The hex text covers just the field's own four bits: 0x6D shifted right by 3 is 0x0D, so 0xD,
    // while the C text takes the top bit of the four as the sign and gives -3.
    EXPECT_EQ(leafText(bits.items[1].value.type, bits.items[1].value.bytes)->hex, "0xD");
    EXPECT_EQ(bits.items[1].value.where.bitStart, 3);
}

// A memory word stands before the * of the pointer that points into it, so `&xp` is "int __xdata
// *__data *": xp points into xdata and itself lies in data. The parentheses in "int (__xdata
// *)[4]" are needed, since without them the text would declare an array of four pointers.
TEST_F(ExpressionValue, TypesAreNamedAsCDeclaresThem) {
    const struct {
        const char* text;
        const char* type;
    } cases[] = {
        {"count", "int"},
        {"small", "unsigned char"},
        {"neg", "signed char"},
        {"big", "unsigned long"},
        {"table", "int [4]"},
        {"&table", "int (__xdata *)[4]"},
        {"xp", "int __xdata *"},
        {"&xp", "int __xdata *__data *"},
        {"gp", "int *"},
        {"cp", "unsigned char __code *"},
        {"uw", "union word"},
        {"ratio", "float"},
        {"ready", "__bit"},
        {"(long long)1", "long long"},
        {"1 == 1", "int"},
        {"small + 1u", "unsigned int"},
    };
    for (const auto& c : cases) {
        const Value v = value(c.text);
        // The type is named with the module its value came from. The message is added to the
        // output so that a row whose evaluation failed shows the reason and not just a wrong type
        // name.
        EXPECT_EQ(typeName(symbols, v.module, v.type), c.type) << c.text << ": " << v.message;
    }
}

}  // namespace
}  // namespace tarno::test

// The .cdb reader on records as SDCC 4.2 writes them, and the lookups on
// what it reads.
#include <gtest/gtest.h>

#include <string>

#include "symbols/program_symbols.h"
#include "symbols/symbol_parsers.h"

namespace tarno {
namespace {

// A cut of a real .cdb: an ISR, a leaf function whose second parameter only
// the overlay holds (an L: record without its S:), a for loop whose header
// line has two addresses, and main whose header shares its first line's address.
constexpr const char* demoCdb =
    "M:demo\n"
    "F:G$timer0_isr$0_0$0({2}DF,SV:S),C,0,0,1,1,2\n"
    "F:G$add$0_0$0({2}DF,SI:S),C,0,0,0,0,0\n"
    "F:G$sum_to$0_0$0({2}DF,SI:S),C,0,0,0,0,0\n"
    "F:G$main$0_0$0({2}DF,SV:S),C,0,0,0,0,0\n"
    "T:Fdemo$point[({0}S:S$x$0_0$0({2}SI:S),Z,0,0)({2}S:S$y$0_0$0({1}SC:U),Z,0,0)]\n"
    "S:G$ticks$0_0$0({1}SC:U),E,0,0\n"
    "S:G$total$0_0$0({2}SI:S),E,0,0\n"
    "S:G$where$0_0$0({3}STpoint:S),E,0,0\n"
    "S:Ldemo.sum_to$n$1_0$5({1}SC:U),R,0,0,[r7]\n"
    "S:Ldemo.sum_to$s$1_0$6({2}SI:S),R,0,0,[r5,r6]\n"
    "S:Ldemo.sum_to$gone$1_0$6({2}SI:S),R,0,0,[]\n"
    "S:G$big_count$0_0$0({4}SL:S),F,0,0\n"
    "S:G$TMOD$0_0$0({1}SC:U),I,0,0\n"
    "S:G$timer0_isr$0_0$0({2}DF,SV:S),C,0,0\n"
    "S:G$main$0_0$0({2}DF,SV:S),C,0,0\n"
    "L:G$TMOD$0_0$0:89\n"
    "L:G$ticks$0_0$0:8\n"
    "L:G$total$0_0$0:9\n"
    "L:G$where$0_0$0:B\n"
    "L:Ldemo.add$b$1_0$3:E\n"
    "L:G$big_count$0_0$0:1\n"
    "L:A$demo$517:6D\n"
    "L:C$demo.c$16$0_0$2:6D\n"
    "L:C$demo.c$18$1_0$2:6D\n"
    "L:G$timer0_isr$0$0:6D\n"
    "L:A$demo$522:6F\n"
    "L:C$demo.c$19$1_0$2:6F\n"
    "L:XG$timer0_isr$0$0:6F\n"
    "L:C$demo.c$21$1_0$4:70\n"
    "L:G$add$0$0:70\n"
    "L:C$demo.c$23$1_0$4:74\n"
    "L:C$demo.c$24$1_0$4:7E\n"
    "L:XG$add$0$0:7E\n"
    "L:C$demo.c$26$1_0$6:7F\n"
    "L:G$sum_to$0$0:7F\n"
    "L:C$demo.c$28$2_0$6:81\n"
    "L:C$demo.c$30$1_0$6:85\n"
    "L:C$demo.c$31$3_0$8:8C\n"
    "L:C$demo.c$30$2_0$7:A4\n"
    "L:C$demo.c$33$1_0$6:A7\n"
    "L:C$demo.c$34$1_0$6:AB\n"
    "L:XG$sum_to$0$0:AB\n"
    "L:C$demo.c$36$1_0$10:AC\n"
    "L:C$demo.c$38$1_0$10:AC\n"
    "L:G$main$0$0:AC\n"
    "L:C$demo.c$39$1_0$10:AF\n"
    "L:C$demo.c$50$1_0$10:E8\n"
    "L:XG$main$0$0:E8\n";

// Gives the parsed demo by value. A failed parse is reported here and yields an empty table, so
// the caller's own checks fail instead of value() throwing. The lookups hand out pointers into
// this table, so each test must keep it in a variable for as long as it uses them.
ProgramSymbols demo() {
    SymbolParse parse = parseCdb(demoCdb);
    EXPECT_TRUE(parse.symbols.has_value()) << parse.error;
    return parse.symbols.value_or(ProgramSymbols{});
}

TEST(CdbParser, FunctionsWithTheirRangesAndInterruptFacts) {
    const ProgramSymbols s = demo();
    const auto functions = s.functions();
    ASSERT_EQ(functions.size(), 4u);
    const CodeLabel* isr = labelAt(s, 0x6D);
    ASSERT_NE(isr, nullptr);
    EXPECT_EQ(isr->name, "timer0_isr");
    EXPECT_TRUE(isr->isInterrupt);
    // The last three fields of the F: record, 1,1,2, are the interrupt flag, the interrupt number
    // and the register bank.
    EXPECT_EQ(isr->interruptNumber, 1);
    EXPECT_EQ(isr->bank, 2);
    EXPECT_EQ(isr->end, 0x6F);
    const CodeLabel* main = labelAt(s, 0xAC);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->name, "main");
    EXPECT_FALSE(main->isInterrupt);
    EXPECT_EQ(main->end, 0xE8);
    // A function's end is its XG record's address and still belongs to it: E8 is in main, and 7E
    // is add's though sum_to starts at 7F.
    EXPECT_EQ(functionContaining(s, 0xE8), main);
    EXPECT_EQ(functionContaining(s, 0x7E)->name, "add");
    EXPECT_EQ(functionContaining(s, 0x10), nullptr);
    const LabelPlace inside = labelAtOrBelow(s, 0x93);
    ASSERT_NE(inside.label, nullptr);
    EXPECT_EQ(inside.label->name, "sum_to");
    // Offsets count from the label: 93 less 7F, where sum_to starts, is 14 in hex.
    EXPECT_EQ(inside.offset, 0x14);
    EXPECT_EQ(labelAtOrBelow(s, 0x10).label, nullptr);
}

TEST(CdbParser, VariablesWithSpacesTypesAndHomes) {
    const ProgramSymbols s = demo();
    // Compares the name alone, without scope or function, which is enough because no two variables
    // in the demo share one.
    const auto find = [&](std::string_view name) -> const Variable* {
        for (const Variable& v : s.variables)
            if (v.name == name) return &v;
        return nullptr;
    };
    const Variable* ticks = find("ticks");
    ASSERT_NE(ticks, nullptr);
    EXPECT_EQ(ticks->space, 'E');
    // The address comes from the separate L: record; the S: record gives the space and type.
    EXPECT_EQ(ticks->address, 8u);
    EXPECT_EQ(ticks->type.base, BaseType::Char);
    EXPECT_FALSE(ticks->type.isSigned);
    EXPECT_EQ(shownName(*ticks), "_ticks");
    const Variable* where = find("where");
    ASSERT_NE(where, nullptr);
    EXPECT_EQ(where->type.base, BaseType::Struct);
    EXPECT_EQ(where->type.structName, "point");
    const Variable* s_ = find("s");
    ASSERT_NE(s_, nullptr);
    EXPECT_EQ(s_->scope, SymbolScope::Local);
    EXPECT_EQ(s_->module, "demo");
    EXPECT_EQ(s_->function, "sum_to");
    EXPECT_TRUE(s_->inRegisters);
    EXPECT_EQ(s_->registers, (std::vector<uint8_t>{5, 6}));
    // Level and block are read from the 1_0$6 in the record's name: level 1, block 6.
    EXPECT_EQ(s_->level, 1u);
    EXPECT_EQ(s_->block, 6u);
    const Variable* gone = find("gone");
    ASSERT_NE(gone, nullptr);
    // An empty register list, [], still counts as being in registers, so inRegisters does not
    // promise that there is a register to read.
    EXPECT_TRUE(gone->inRegisters);
    EXPECT_TRUE(gone->registers.empty());
    // The overlay's parameter: an address, no declaration.
    const Variable* b = find("b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->address, 0x0Eu);
    EXPECT_EQ(b->space, 'E');
    EXPECT_TRUE(b->rawType.empty());
    ASSERT_EQ(s.structs.size(), 1u);
    EXPECT_EQ(s.structs[0].name, "point");
    ASSERT_EQ(s.structs[0].members.size(), 2u);
    EXPECT_EQ(s.structs[0].members[1].name, "y");
    // x takes two bytes from offset 0, so y starts at 2.
    EXPECT_EQ(s.structs[0].members[1].offset, 2u);
    // Direct addresses: each byte of a variable names it, SFRs are left to TARNO.
    EXPECT_EQ(dataVariableAt(s, 0x08).variable, ticks);
    EXPECT_EQ(dataVariableAt(s, 0x0A).variable, find("total"));
    // total holds two bytes, 09 and 0A, so 0A is its second one.
    EXPECT_EQ(dataVariableAt(s, 0x0A).offset, 1u);
    EXPECT_EQ(dataVariableAt(s, 0x20).variable, nullptr);
    EXPECT_EQ(xdataVariableAt(s, 0x0001), find("big_count"));
}

// Where the pc stands: the greatest record at or below it within its function.
TEST(CdbParser, LineAtThePc) {
    const ProgramSymbols s = demo();
    struct Case {
        uint16_t pc;
        uint32_t line;  // 0: none
    };
    const Case cases[] = {
        {0x6D, 18},  // the header's record shares the address: the higher line
        {0x6E, 18},  {0x6F, 19}, {0x70, 21}, {0x73, 21}, {0x7F, 26},
        {0x8C, 31},  {0xA3, 31},  // the loop body up to the increment
        {0xA4, 30},  // the for header's second address
        {0xAC, 38},  {0xE7, 39}, {0xE8, 50},
        {0x10, 0},  // startup code without a record
    };
    for (const Case& c : cases) {
        const CLine* line = lineAt(s, c.pc);
        if (c.line == 0) {
            EXPECT_EQ(line, nullptr) << std::hex << c.pc;
        } else {
            ASSERT_NE(line, nullptr) << std::hex << c.pc;
            EXPECT_EQ(line->line, c.line) << std::hex << c.pc;
            EXPECT_EQ(line->file, "demo.c");
        }
    }
    EXPECT_EQ(addressesOfLine(s, "demo.c", 30), (std::vector<uint16_t>{0x85, 0xA4}));
    // The directory is left out of the comparison, as the records hold the bare file name.
    EXPECT_EQ(addressesOfLine(s, "src/demo.c", 31), (std::vector<uint16_t>{0x8C}));
    EXPECT_TRUE(addressesOfLine(s, "demo.c", 29).empty());
    EXPECT_TRUE(addressesOfLine(s, "other.c", 30).empty());
}

TEST(CdbParser, NamesToAddresses) {
    const ProgramSymbols s = demo();
    struct Case {
        const char* name;
        uint32_t address;
        bool code;
    };
    // A name is found with or without the assembler's leading underscore, and a function's
    // parameter as function.name. The flag tells code addresses from data ones.
    const Case cases[] = {
        {"main", 0xAC, true}, {"_main", 0xAC, true}, {"ticks", 0x08, false},
        {"_ticks", 0x08, false}, {"add.b", 0x0E, false}, {"big_count", 0x01, false},
    };
    for (const Case& c : cases) {
        const auto found = addressesOfName(s, c.name);
        ASSERT_FALSE(found.empty()) << c.name;
        EXPECT_EQ(found.front().address, c.address) << c.name;
        EXPECT_EQ(found.front().code, c.code) << c.name;
    }
    EXPECT_TRUE(addressesOfName(s, "nothing").empty());
    EXPECT_TRUE(addressesOfName(s, "").empty());
}

TEST(TypeChain, DeclaratorsAndSpecifiers) {
    const ParsedType array = parseTypeChain("({6}DA3d,DA2d,SC:U)");
    ASSERT_TRUE(array.known);
    // The size is that of the whole object: 3 times 2 chars of one byte make 6. Declarators stay
    // in written order, so the 3 comes first.
    EXPECT_EQ(array.size, 6u);
    ASSERT_EQ(array.declarators.size(), 2u);
    EXPECT_EQ(array.declarators[0].count, 3u);
    EXPECT_EQ(array.declarators[1].count, 2u);
    EXPECT_EQ(array.base, BaseType::Char);
    // Runs through six pointer kinds in one chain; positions 1 (DX) and 5 (DI) are checked by
    // kind, the rest by the count.
    const ParsedType pointers = parseTypeChain("({3}DG,DX,DC,DD,DP,DI,SL:S)");
    ASSERT_TRUE(pointers.known);
    EXPECT_EQ(pointers.declarators.size(), 6u);
    EXPECT_EQ(pointers.declarators[1].kind, DeclaratorKind::XdataPointer);
    EXPECT_EQ(pointers.declarators[5].kind, DeclaratorKind::IdataPointer);
    EXPECT_TRUE(pointers.isSigned);
    const ParsedType bits = parseTypeChain("({1}SB3$5:U)");
    ASSERT_TRUE(bits.known);
    EXPECT_EQ(bits.base, BaseType::Bit);
    // SB3$5 is start bit 3 and width 5, so bits 3 to 7.
    EXPECT_EQ(bits.bitStart, 3);
    EXPECT_EQ(bits.bitWidth, 5);
    // No specifier letters before the colon means Bool.
    EXPECT_EQ(parseTypeChain("({1}:S)").base, BaseType::Bool);
    EXPECT_EQ(parseTypeChain("({4}DA4,SC:U)").declarators[0].count, 4u);  // the older form
    EXPECT_EQ(parseTypeChain("({4}SF:S)").base, BaseType::Float);
    // Broken text must come back as not known, without an exception. Among the cases are a missing
    // bracket, an empty size, unknown letters, a sign that is neither U nor S or is missing, a bit
    // field without its width, and a size that 32 bits cannot hold.
    for (const char* broken : {"", "(", "()", "({}SC:U)", "({2}SQ:U)", "({2}DZ,SC:U)", "({2}SC:X)", "({2}SC)",
                               "({1}SB3:U)", "({99999999999}SC:U)", "{2}SC:U"})
        EXPECT_FALSE(parseTypeChain(broken).known) << broken;
}

}  // namespace
}  // namespace tarno

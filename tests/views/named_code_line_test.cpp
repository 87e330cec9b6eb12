// The code window's line with a program's names: targets, direct addresses
// and DPTR constants by name, a label over the bytes, always 41 columns.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "symbols/program_symbols.h"
#include "views/code_line.h"

namespace tarno {
namespace {

// Symbols for the cases below. The addresses are chosen so that each kind of operand meets a name:
// main as a jump target, ticks and total as direct addresses, table as a DPTR constant.
ProgramSymbols names() {
    ProgramSymbols s;
    CodeLabel main;
    main.name = "main";
    main.address = 0x00AC;
    main.isFunction = true;
    main.end = 0x00E8;
    s.labels.push_back(main);
    CodeLabel longName;
    longName.name = "a_function_with_a_very_long_name_indeed";
    longName.address = 0x0200;
    longName.isFunction = true;
    s.labels.push_back(longName);
    Variable ticks;
    ticks.name = "ticks";
    ticks.space = 'E';
    ticks.address = 0x08;
    ticks.rawType = "({1}SC:U)";
    ticks.type.known = true;
    ticks.type.size = 1;
    s.variables.push_back(ticks);
    // Two bytes long, so total covers 09 and 0A, and the operand 0A reads as _total+1. The copies
    // of ticks that follow keep its size of 1.
    Variable total = ticks;
    total.name = "total";
    total.address = 0x09;
    total.type.size = 2;
    s.variables.push_back(total);
    Variable table = ticks;
    table.name = "table";
    table.space = 'D';
    table.address = 0x0300;
    s.variables.push_back(table);
    Variable counter = ticks;
    counter.name = "counter_with_a_long_name_too";
    counter.address = 0x30;
    s.variables.push_back(counter);
    Variable tmodAlias = ticks;  // an SFR: TARNO's own name stays
    tmodAlias.name = "MYTMOD";
    tmodAlias.space = 'I';
    tmodAlias.address = 0x89;
    s.variables.push_back(tmodAlias);
    // Called last, when all labels and variables are in their lists.
    finishSymbols(s);
    return s;
}

// The bytes are one whole instruction placed at the address; the line is the full text with its
// trailing blanks.
struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    uint16_t at;
    const char* line;
};

TEST(NamedCodeLine, OperandsAndLabelsByName) {
    const ProgramSymbols s = names();
    // The relative jump at 0110 ends at 0112, and 9A is -66 hex, which gives 00AC, main. In 85 08
    // 09 the source comes first in memory but last in the text, hence _total,_ticks. A long label
    // keeps eight characters before its ~. Two long operands share 18 columns: 8 for the first,
    // the comma, 9 for the second.
    const Case cases[] = {
        {"call target", {0x12, 0x00, 0xAC}, 0x0010, "0010 12 00 AC   LCALL main               "},
        {"a label over the bytes", {0x75, 0x89, 0x02}, 0x00AC, "00AC main:      MOV   TMOD,#02           "},
        {"direct, first byte", {0x05, 0x08}, 0x0010, "0010 05 08      INC   _ticks             "},
        {"direct, second byte", {0xE5, 0x0A}, 0x0010, "0010 E5 0A      MOV   A,_total+1         "},
        {"MOV direct,direct", {0x85, 0x08, 0x09}, 0x0010, "0010 85 08 09   MOV   _total,_ticks      "},
        {"DPTR constant", {0x90, 0x03, 0x00}, 0x0010, "0010 90 03 00   MOV   DPTR,#_table       "},
        {"no name: hex", {0x02, 0x12, 0x34}, 0x0010, "0010 02 12 34   LJMP  1234               "},
        {"relative jump", {0x80, 0x9A}, 0x0110, "0110 80 9A      SJMP  main               "},
        {"long label cut", {0x00}, 0x0200, "0200 a_functi~: NOP                      "},
        {"long operands cut", {0x85, 0x30, 0x30}, 0x0010, "0010 85 30 30   MOV   _counte~,_counter~ "},
    };
    for (const Case& c : cases) {
        // A new zeroed memory for each case, so no bytes are left over from the case before.
        auto program = std::make_unique<MemoryBlock>();
        program->fill(0);
        for (std::size_t i = 0; i < c.bytes.size(); ++i) (*program)[static_cast<uint16_t>(c.at + i)] = c.bytes[i];
        const CodeLine line = codeLine(*program, c.at, false, &s);
        EXPECT_EQ(line.text, c.line) << c.what;
        EXPECT_EQ(line.text.size(), 41u) << c.what;
        // The row's byte count doubles as the expected length, so a row must not carry extra
        // bytes.
        EXPECT_EQ(line.length, c.bytes.size()) << c.what;
    }
}

// Without symbols, and with symbols that name nothing there, the line is the one TARNO always wrote.
TEST(NamedCodeLine, NoNamesNoChange) {
    auto program = std::make_unique<MemoryBlock>();
    // 13 is odd, so the bytes run through all 256 values before they repeat. Steps of 3 keep that
    // property, so the loop below starts a line on every opcode.
    for (std::size_t i = 0; i < program->size(); ++i) (*program)[static_cast<uint16_t>(i)] = static_cast<uint8_t>(i * 13 + 1);
    const ProgramSymbols empty;
    for (uint32_t a = 0; a < 0x1000; a += 3) {
        const auto address = static_cast<uint16_t>(a);
        // Steps of 3 alternate even and odd addresses, so the flag takes both values during the
        // run.
        EXPECT_EQ(codeLine(*program, address, a % 2 == 0, &empty).text, codeLine(*program, address, a % 2 == 0).text);
        EXPECT_EQ(codeLine(*program, address, false, nullptr).text, codeLine(*program, address, false).text);
    }
}

}  // namespace
}  // namespace tarno

#pragma once
// A small program's .cdb, written as SDCC 4.2 writes one, and a machine
// whose memories hold its variables' values: what the expression tests
// evaluate against, with the pc in main.
//
//   struct point { int x; char y; struct point *next; };   // next: to itself
//   struct bits { unsigned lo : 3; signed d : 4; };
//   union word { unsigned int w; unsigned char b[2]; };
//   struct point pt;              data 30: {3, 'p', &pt}
//   int count;                    data 36: 1000
//   unsigned char small;          data 38: 200
//   signed char neg;              data 39: -2
//   __xdata unsigned long big;    xdata 0100: 0xDEADBEEF
//   __xdata int table[4];         xdata 0110: {1, -2, 3, 4}
//   __xdata int *xp;              data 3A: &table[1]
//   int *gp;                      data 3C: &table[2], generic
//   __code unsigned char *cp;     data 3F: msg
//   __idata unsigned char *ip;    data 41: idata 90
//   struct bits flags;            data 42: {5, -3}
//   union word uw;                data 43: 0x1234
//   float ratio;                  data 45: 1.5
//   __bit ready;                  bit 05: 1
//   __code char msg[3];           code 0200: "Hi"
//   void main(void) { int r; int gone; ... }   r in R6 R7: 258; gone optimised away
#include <gtest/gtest.h>

#include <cstring>

#include "cpu/state.h"
#include "symbols/program_symbols.h"
#include "symbols/symbol_parsers.h"

namespace tarno::test {

inline constexpr const char* expressionCdb =
    "M:m\n"
    "F:G$main$0_0$0({2}DF,SV:S),C,0,0,0,0,0\n"
    "T:Fm$point[({0}S:S$x$0_0$0({2}SI:S),Z,0,0)({2}S:S$y$0_0$0({1}SC:U),Z,0,0)"
    "({3}S:S$next$0_0$0({3}DG,STpoint:S),Z,0,0)]\n"
    "T:Fm$bits[({0}S:S$lo$0_0$0({1}SB0$3:U),Z,0,0)({0}S:S$d$0_0$0({1}SB3$4:S),Z,0,0)]\n"
    "T:Fm$word[({0}S:S$w$0_0$0({2}SI:U),Z,0,0)({0}S:S$b$0_0$0({2}DA2d,SC:U),Z,0,0)]\n"
    "S:G$pt$0_0$0({6}STpoint:S),E,0,0\n"
    "S:G$count$0_0$0({2}SI:S),E,0,0\n"
    "S:G$small$0_0$0({1}SC:U),E,0,0\n"
    "S:G$neg$0_0$0({1}SC:S),E,0,0\n"
    "S:G$big$0_0$0({4}SL:U),F,0,0\n"
    "S:G$table$0_0$0({8}DA4d,SI:S),F,0,0\n"
    "S:G$xp$0_0$0({2}DX,SI:S),E,0,0\n"
    "S:G$gp$0_0$0({3}DG,SI:S),E,0,0\n"
    "S:G$cp$0_0$0({2}DC,SC:U),E,0,0\n"
    "S:G$ip$0_0$0({1}DI,SC:U),E,0,0\n"
    "S:G$flags$0_0$0({1}STbits:S),E,0,0\n"
    "S:G$uw$0_0$0({2}STword:S),E,0,0\n"
    "S:G$ratio$0_0$0({4}SF:S),E,0,0\n"
    "S:G$ready$0_0$0({1}SB0$1:U),H,0,0\n"
    "S:G$msg$0_0$0({3}DA3d,SC:U),D,0,0\n"
    "S:Lm.main$r$1_0$1({2}SI:S),R,0,0,[r6,r7]\n"
    "S:Lm.main$gone$1_0$1({2}SI:S),R,0,0,[]\n"
    "S:G$main$0_0$0({2}DF,SV:S),C,0,0\n"
    "L:G$pt$0_0$0:30\n"
    "L:G$count$0_0$0:36\n"
    "L:G$small$0_0$0:38\n"
    "L:G$neg$0_0$0:39\n"
    "L:G$big$0_0$0:100\n"
    "L:G$table$0_0$0:110\n"
    "L:G$xp$0_0$0:3A\n"
    "L:G$gp$0_0$0:3C\n"
    "L:G$cp$0_0$0:3F\n"
    "L:G$ip$0_0$0:41\n"
    "L:G$flags$0_0$0:42\n"
    "L:G$uw$0_0$0:43\n"
    "L:G$ratio$0_0$0:45\n"
    "L:G$ready$0_0$0:5\n"
    "L:G$msg$0_0$0:200\n"
    "L:G$main$0$0:10\n"
    "L:C$m.c$30$1_0$1:10\n"
    "L:C$m.c$31$1_0$1:20\n"
    "L:XG$main$0$0:40\n";

class ExpressionProgram : public ::testing::Test {
protected:
    static constexpr uint16_t inMain = 0x20;

    void SetUp() override {
        SymbolParse parse = parseCdb(expressionCdb);
        ASSERT_TRUE(parse.symbols) << parse.error;
        symbols = std::move(*parse.symbols);
        m.cpu.pc = inMain;
        put(m.iram.data(), 0x30, {3, 0, 'p', 0x30, 0x00, 0x40});  // pt, next = &pt
        put(m.iram.data(), 0x36, {0xE8, 0x03});                     // count
        m.iram[0x38] = 200;                                         // small
        m.iram[0x39] = 0xFE;                                        // neg
        put(m.external->data(), 0x0100, {0xEF, 0xBE, 0xAD, 0xDE});   // big
        put(m.external->data(), 0x0110, {1, 0, 0xFE, 0xFF, 3, 0, 4, 0});  // table
        put(m.iram.data(), 0x3A, {0x12, 0x01});                     // xp
        put(m.iram.data(), 0x3C, {0x14, 0x01, 0x00});               // gp
        put(m.iram.data(), 0x3F, {0x00, 0x02});                     // cp
        m.iram[0x41] = 0x90;                                        // ip
        m.iram[0x90] = 0x5A;
        m.iram[0x42] = 0x6D;                                        // flags: lo 5, d -3
        put(m.iram.data(), 0x43, {0x34, 0x12});                     // uw
        put(m.iram.data(), 0x45, {0x00, 0x00, 0xC0, 0x3F});          // ratio
        m.iram[0x20] = 0x20;                                        // ready: bit 05
        put(m.program->data(), 0x0200, {'H', 'i', 0});               // msg
        put(m.iram.data(), 0x06, {0x02, 0x01});                     // r in R6 R7 of bank 0
        m.cpu.a = 0x41;
        m.cpu.b = 7;
        m.cpu.dptr = 0x1234;
        m.cpu.sp = 0x50;
        m.sfr.at(0x90) = 0xA5;  // P1
    }

    static void put(uint8_t* memory, uint32_t address, std::initializer_list<uint8_t> bytes) {
        std::memcpy(memory + address, bytes.begin(), bytes.size());
    }

    ProgramSymbols symbols;
    Machine m;
};

}  // namespace tarno::test

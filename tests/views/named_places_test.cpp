// Places typed by name or number: the breakpoints of H and --break, the
// watchpoints of W and --watch, and the one rule of a name before a number.
#include "views/named_places.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "symbols/symbol_parsers.h"

namespace tarno::test {
namespace {

// A program with a variable in each space, a function whose name reads as
// hexadecimal (add), locals in registers and on the stack, and an equate
// (LIMIT) whose space no file gives.
constexpr const char* namesCdb =
    "M:demo\n"
    "F:G$add$0_0$0({2}DF,SI:S),C,0,0,0,0,0\n"
    "F:G$sum_to$0_0$0({2}DF,SI:S),C,0,0,0,0,0\n"
    "F:G$main$0_0$0({2}DF,SV:S),C,0,0,0,0,0\n"
    "S:G$ticks$0_0$0({1}SC:U),E,0,0\n"
    "S:G$total$0_0$0({2}SI:S),E,0,0\n"
    "S:G$big$0_0$0({4}SL:S),F,0,0\n"
    "S:G$beef$0_0$0({1}SC:U),F,0,0\n"
    "S:G$flag$0_0$0({1}SB0$1:U),H,0,0\n"
    "S:G$deep$0_0$0({1}SC:U),G,0,0\n"
    "S:G$TMR0$0_0$0({2}SI:U),I,0,0\n"
    "S:G$table$0_0$0({2}DA2d,SC:U),D,0,0\n"
    "S:G$buffer$0_0$0({16}DA16d,SC:U),F,0,0\n"
    "S:Ldemo.main$i$1_0$10({1}SC:U),R,0,0,[r7]\n"
    "S:Ldemo.sum_to$s$1_0$6({2}SI:S),B,1,1\n"
    "L:G$ticks$0_0$0:8\nL:G$total$0_0$0:9\nL:G$big$0_0$0:10\nL:G$beef$0_0$0:100\nL:G$flag$0_0$0:5\n"
    "L:G$deep$0_0$0:90\nL:G$TMR0$0_0$0:8C8A\nL:G$table$0_0$0:F0\nL:G$buffer$0_0$0:200\n"
    "L:G$add$0$0:70\nL:XG$add$0$0:7E\n"
    "L:G$sum_to$0$0:7F\nL:C$demo.c$30$1_0$6:85\nL:C$demo.c$31$3_0$8:8C\nL:C$demo.c$30$2_0$7:A4\nL:XG$sum_to$0$0:AB\n"
    "L:G$main$0$0:AC\nL:C$demo.c$38$1_0$10:AC\nL:C$demo.c$39$1_0$10:B0\nL:XG$main$0$0:E8\n";

// Gives each test its own symbols: those parsed from namesCdb, and an equate and a code label
// added by hand. A test passes their address to a reader, or nullptr for a session that has no
// symbols.
class NamedPlaces : public ::testing::Test {
protected:
    // The fatal assertion matters here: if the parse fails, googletest leaves SetUp and does not
    // run the test body, so no test reads an empty optional or half-built symbols.
    void SetUp() override {
        SymbolParse parse = parseCdb(namesCdb);
        ASSERT_TRUE(parse.symbols) << parse.error;
        symbols = std::move(*parse.symbols);
        // No space is set, so a reader has an address but no memory for it. That is why LIMIT:w is
        // refused, while internal:LIMIT and data:LIMIT each give a watchpoint. The two names are
        // the same, unlike those of a C symbol, which can also be typed with a leading underscore.
        Variable limit;  // `LIMIT = 0x30` of an assembler's symbol table
        limit.name = limit.assemblerName = "LIMIT";
        limit.address = 0x30;
        symbols.variables.push_back(limit);
        CodeLabel loop;  // a label of code that is no function
        loop.name = "again";
        loop.address = 0x00C0;
        symbols.labels.push_back(loop);
        // Runs after both additions, since they go straight into the lists once the parser has
        // returned; here it sees the lists complete.
        finishSymbols(symbols);
    }
    ProgramSymbols symbols;
    // A pc between main's first address 00AC and its end 00E8. Passed to readWatchpoint, it puts
    // main's local i in scope under its bare name.
    static constexpr uint16_t inMain = 0x00B0;
};

// Joins the breakpoints with single spaces, so one comparison checks their number, order and
// conditions together. An empty list gives an empty string.
std::string listed(const std::vector<BreakpointCondition>& breakpoints) {
    std::string text;
    for (const BreakpointCondition& b : breakpoints) {
        if (!text.empty()) text += ' ';
        text += conditionText(b);
    }
    return text;
}

// The same joining for watchpoints, so a variable of two bytes reads as "internal:09:w
// internal:0A:w".
std::string listed(const std::vector<Watchpoint>& watchpoints) {
    std::string text;
    for (const Watchpoint& w : watchpoints) {
        if (!text.empty()) text += ' ';
        text += watchpointText(w);
    }
    return text;
}

// add is made of hexadecimal digits alone, so it has two readings: the function at 0070 and the
// number 0ADD. The name wins, and a note tells the user how to write the other.
TEST_F(NamedPlaces, TheProgramsNameGoesBeforeTheNumberItSpells) {
    const PlaceReading add = readPlace(&symbols, "add", 0xFFFF);
    EXPECT_TRUE(add.isName);
    // The number stays unset when the name wins, so a caller cannot take the wrong reading by
    // looking at the number first.
    EXPECT_FALSE(add.number);
    EXPECT_EQ(add.note, "add is the program's name, not the number 0ADD (write 0x0ADD for that)");
    // Without symbols, or without that name, the letters are the number.
    const PlaceReading withoutSymbols = readPlace(nullptr, "add", 0xFFFF);
    EXPECT_FALSE(withoutSymbols.isName);
    EXPECT_EQ(withoutSymbols.number, 0x0ADDu);
    EXPECT_TRUE(withoutSymbols.note.empty());
    const PlaceReading withoutName = readPlace(&symbols, "bad", 0xFFFF);
    EXPECT_FALSE(withoutName.isName);
    EXPECT_EQ(withoutName.number, 0x0BADu);
    EXPECT_TRUE(withoutName.note.empty());
    // The next two spellings begin with a digit, which no C name can, so they reach the number
    // even while the program has a function add.
    EXPECT_EQ(readPlace(&symbols, "0x0add", 0xFFFF).number, 0x0ADDu);
    EXPECT_EQ(readPlace(&symbols, "0add", 0xFFFF).number, 0x0ADDu);
    // A name that could be no number says nothing more.
    EXPECT_TRUE(readPlace(&symbols, "ticks", 0xFFFF).note.empty());
    // A local held in registers has no address and is still a name.
    EXPECT_TRUE(readPlace(&symbols, "main.i", 0xFFFF).isName);
}

TEST_F(NamedPlaces, BreakpointsByNameWithConditionsAndCounts) {
    struct Case {
        const char* typed;
        const char* breakpoints;  // as H lists them
        // True when the typed text has a condition, a count or both; a bare place gives false.
        bool conditional;
        // True where the name also reads as a number. Of these cases that is add alone: main and
        // LIMIT contain letters that are not hexadecimal digits, and bad names no symbol.
        bool noted;
    };
    const Case cases[] = {
        {"add#3", "0070#3", true, true},
        {"add", "0070", false, true},
        {"add : A == 5 # 2", "0070:A==05#2", true, true},
        {"main:R7==00", "00AC:R7==00", true, false},
        {"_main#2", "00AC#2", true, false},
        {"sum_to:[30]==FF", "007F:[30]==FF", true, false},
        {"demo.c:30:A==05", "0085:A==05 00A4:A==05", true, false},
        {"demo.c:38#2", "00AC#2", true, false},
        {"demo.c:31", "008C", false, false},
        {"0x0add#3", "0ADD#3", true, false},
        {"0add:B!=00", "0ADD:B!=00", true, false},
        {"0000#2", "0000#2", true, false},
        {"bad#2", "0BAD#2", true, false},    // no such name: hexadecimal
        {"LIMIT", "0030", false, false},      // an equate may be an address of code
        {"again#4", "00C0#4", true, false},  // a label of code
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const TypedBreakpoints typed = readBreakpoint(&symbols, c.typed);
        EXPECT_EQ(typed.error, "");
        EXPECT_EQ(listed(typed.breakpoints), c.breakpoints);
        EXPECT_EQ(typed.conditional, c.conditional);
        // A note comes with a successful reading and is no error: add#3 sets its breakpoint and
        // still explains which reading was taken.
        EXPECT_EQ(typed.note.empty(), !c.noted) << typed.note;
    }
}

TEST_F(NamedPlaces, BreakpointsThatCannotBeSaySo) {
    struct Case {
        const char* typed;
        const char* error;
        // True when the name has an address that is not code, even for table, a constant in
        // program memory. It is false for main.i, which has no address at all, and for unknown
        // names and bad syntax.
        bool dataVariable;
    };
    // demo.c:30 is accepted with a condition but refused with a count: the count belongs to one
    // address and the line has two, so the message lists both to choose from. 10000 is above FFFF
    // and begins with a digit, so it is reported as bad syntax and not as a missing symbol.
    const Case cases[] = {
        {"ticks", "ticks is a variable at internal:08, not code", true},
        {"_ticks#2", "_ticks is a variable at internal:08, not code", true},
        {"total:A==00", "total is a variable at internal:09, not code", true},
        {"big", "big is a variable at data:0010, not code", true},
        {"flag", "flag is a variable at bit:05, not code", true},
        {"table", "table is a constant at program:00F0, not code", true},
        {"main.i", "main.i has no address in the symbols (a local held in registers or on the stack)", false},
        {"nosuch:A==00", "No symbol nosuch", false},
        {"demo.c:29#2", "No code for demo.c:29", false},
        {"demo.c:30#2", "a count is of the arrivals at one address, and demo.c:30 has 2; give one of them: 0085 00A4",
         false},
        {"main:Q==00", "a breakpoint is ADDR[:CONDITION][#N], ADDR up to FFFF, a CONDITION such as A==00, R7>10 or "
                       "[30]==FF, N a count from 1, not \"main:Q==00\"", false},
        {"10000", "a breakpoint is ADDR[:CONDITION][#N], ADDR up to FFFF, a CONDITION such as A==00, R7>10 or "
                  "[30]==FF, N a count from 1, not \"10000\"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const TypedBreakpoints typed = readBreakpoint(&symbols, c.typed);
        EXPECT_EQ(typed.error, c.error);
        EXPECT_TRUE(typed.breakpoints.empty());
        EXPECT_EQ(typed.dataVariable, c.dataVariable);
        // The symbols are present, so the failure is final; needsSymbols would say that loading
        // them could still help.
        EXPECT_FALSE(typed.needsSymbols);
    }
    // Malformed whatever the symbols hold: no place before the # or the colon, nothing typed, a
    // count of 0 where counts start from 1, and a # with no count. main exists, so in the last two
    // it is the count that fails.
    for (const char* typed : {"#3", ":A==00", "", "main:A==00#0", "main#"}) {
        SCOPED_TRACE(typed);
        EXPECT_TRUE(readBreakpoint(&symbols, typed).error.starts_with("a breakpoint is ADDR"));
    }
}

TEST_F(NamedPlaces, WithoutSymbolsNamesWaitForThemAndNumbersAreRead) {
    // With no symbols there is no function add to go first, so the same text that gives 0070#3
    // elsewhere is read as the number 0ADD at once.
    const TypedBreakpoints number = readBreakpoint(nullptr, "add#3");
    EXPECT_EQ(listed(number.breakpoints), "0ADD#3");
    for (const char* typed : {"main", "main:A==00#2", "demo.c:30:A==05"}) {
        SCOPED_TRACE(typed);
        const TypedBreakpoints named = readBreakpoint(nullptr, typed);
        // needsSymbols and an error are set together, so an error alone does not mean the text is
        // wrong. A caller has to look at needsSymbols to tell a name that must wait from a
        // refusal.
        EXPECT_TRUE(named.needsSymbols);
        EXPECT_FALSE(named.error.empty());
        // The condition or count is recognised before the name is resolved. The string_view makes
        // this a comparison of text; two plain char pointers would compare addresses.
        EXPECT_EQ(named.conditional, std::string_view(typed) != "main");
    }
    // Five digits exceed FFFF and cannot begin a name, so symbols would not help and the text is
    // refused now.
    EXPECT_FALSE(readBreakpoint(nullptr, "12345").needsSymbols);
    EXPECT_FALSE(readBreakpoint(nullptr, "main:Q==0").needsSymbols) << "a condition wrong whatever main is";

    const TypedWatchpoints counter = readWatchpoint(nullptr, "total:w", 0);
    EXPECT_TRUE(counter.needsSymbols);
    EXPECT_TRUE(counter.watchpoints.empty());
    EXPECT_TRUE(readWatchpoint(nullptr, "internal:total", 0).needsSymbols);
    EXPECT_EQ(listed(readWatchpoint(nullptr, "internal:30:w==05", 0).watchpoints), "internal:30:w==05");
    // Each is wrong without looking up a name: code is not one of the space names, x is neither an
    // access nor a test, and 100 is past internal's last address FF.
    for (const char* typed : {"code:10", "data:10:x", "internal:100"}) {
        SCOPED_TRACE(typed);
        const TypedWatchpoints wrong = readWatchpoint(nullptr, typed, 0);
        EXPECT_FALSE(wrong.needsSymbols);
        EXPECT_FALSE(wrong.error.empty());
    }
}

// A watchpoint covers one byte, so a variable becomes as many watchpoints as it has bytes, in
// rising address order. big has 4 bytes from 0010 and gives 0010 to 0013, each with the access
// that was typed.
TEST_F(NamedPlaces, WatchpointsOfAVariableInItsSpaceOneForEachByte) {
    struct Case {
        const char* typed;
        const char* watchpoints;  // as W lists them
    };
    // The address 8C8A of TMR0 holds two register addresses, low byte first: 8A, then 8C, which
    // are not neighbours, so adding one to the first would watch the wrong register. deep is
    // listed as internal:90 although sfr has an address 90 as well.
    const Case cases[] = {
        {"ticks:w==05", "internal:08:w==05"},
        {"total:w", "internal:09:w internal:0A:w"},
        {"_total:r", "internal:09:r internal:0A:r"},
        {"total", "internal:09 internal:0A"},
        {"big:w", "data:0010:w data:0011:w data:0012:w data:0013:w"},
        {"flag:w==01", "bit:05:w==01"},
        {"deep", "internal:90"},
        {"TMR0:w", "sfr:8A:w sfr:8C:w"},  // an __sfr16: TL0, then TH0
        {"table:r", "program:00F0:r program:00F1:r"},
        {"again:r", "program:00C0:r"},  // a table in code, by its label
        {"internal:total:w", "internal:09:w internal:0A:w"},
        {"i:ticks", "internal:08"},
        {"internal:LIMIT:w==01", "internal:30:w==01"},  // an equate with its space given
        {"data:LIMIT", "data:0030"},
        {"internal:30:w==05", "internal:30:w==05"},  // the numbers as before
        {"i:30", "internal:30"},
        {"d:1000:w&80", "data:1000:w&80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const TypedWatchpoints typed = readWatchpoint(&symbols, c.typed, inMain);
        EXPECT_EQ(typed.error, "");
        EXPECT_EQ(listed(typed.watchpoints), c.watchpoints);
    }
    // In the space form the name goes before the number too.
    const TypedWatchpoints beef = readWatchpoint(&symbols, "data:beef:w", inMain);
    // beef lies at 0100 in the symbols, while the number would be BEEF; the address listed shows
    // which reading was used. With a leading zero, as below, the number is taken.
    EXPECT_EQ(listed(beef.watchpoints), "data:0100:w");
    EXPECT_EQ(beef.note, "beef is the program's name, not the number BEEF (write 0xBEEF for that)");
    EXPECT_EQ(listed(readWatchpoint(&symbols, "data:0beef:w", inMain).watchpoints), "data:BEEF:w");
}

TEST_F(NamedPlaces, WatchpointsThatCannotBeSaySo) {
    struct Case {
        const char* typed;
        const char* error;
    };
    // A test is refused on total because it compares one byte and total has two; the message
    // offers its first byte. buffer would need 16 watchpoints where 10 exist. The bare i is found
    // because the pc passed is inside main, so its error is about registers and not about scope.
    const Case cases[] = {
        {"total:w==05", "total is 2 bytes and a TEST compares one: watch one byte, as internal:09:w==05"},
        {"buffer", "buffer is 16 bytes, more than the 10 watchpoints: watch a part of it by address, as data:0200"},
        {"data:total", "total is in internal, not in data"},
        {"LIMIT:w", "the symbols do not say which memory LIMIT is in: give it as SPACE:LIMIT (internal:LIMIT, "
                    "data:LIMIT)"},
        {"main", "main is a function: B sets a breakpoint at it, W watches memory"},
        {"i", "i is held in registers, not in memory: no watchpoint can see it"},
        {"main.i:w", "main.i is held in registers, not in memory: no watchpoint can see it"},
        {"sum_to.s", "sum_to.s is on the stack, at an address that moves with each call"},
        {"internal:again", "again is a label of program memory, not of internal"},
        {"nosuch:w", "No symbol nosuch (a watchpoint is NAME[:r|w][TEST] or SPACE:ADDR[:r|w][TEST])"},
        {"ticks:x", "a watchpoint is SPACE:ADDR[:r|w][TEST] with SPACE internal, sfr, bit, data or program and a "
                    "TEST such as ==05, !=00 or &80, not \"ticks:x\""},
        {"internal:130", "the watchpoint's address 130 is not in internal 00-FF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const TypedWatchpoints typed = readWatchpoint(&symbols, c.typed, inMain);
        EXPECT_EQ(typed.error, c.error);
        // A refusal leaves nothing behind, so a variable that is too large is not watched in part.
        EXPECT_TRUE(typed.watchpoints.empty());
    }
}

TEST_F(NamedPlaces, ALocalIsFoundAtThePcAndByItsFunctionFromAnywhere) {
    // `i` of main is main's only where the pc is in main.
    EXPECT_EQ(readWatchpoint(&symbols, "i", 0x0070).error, "i is a local of main: the pc is not in it");
    // The same pc in add, but the function is named, so scope no longer matters. The refusal is
    // now about registers, which shows that the local was found.
    EXPECT_EQ(readWatchpoint(&symbols, "main.i", 0x0070).error,
              "main.i is held in registers, not in memory: no watchpoint can see it");
}

}  // namespace
}  // namespace tarno::test

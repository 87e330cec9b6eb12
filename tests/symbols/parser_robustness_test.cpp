// Symbol files that are broken, cut short, odd or huge: every reader gives
// symbols or a reason, never a crash or a hang.
#include <gtest/gtest.h>

#include <string>

#include "support/scratch_directory.h"
#include "symbols/symbol_files.h"
#include "symbols/symbol_parsers.h"

namespace tarno {
namespace {

// One unreadable record must not cost the file its other records. The fatal assert on
// parse.symbols comes before the dereference, which needs a table to be there.
TEST(SymbolParserRobustness, OddRecordsAreSkippedOrKeptAsFarAsTheyRead) {
    const std::string text =
        "M:odd\n"
        "S:G$empty$0_0$0({2}SI:S),R,0,0,[]\n"        // optimised away
        "S:G$weird$0_0$0({2}QQ:S),E,0,0\n"           // unknown type
        "S:G$nolink$0_0$0({1}SC:U),E,0,0\n"          // no L: partner
        "L:G$orphan$0_0$0:30\n"                      // no S: partner
        "L:XG$lonely$0$0:50\n"                       // an end without a start
        "F:G$f$0_0$0({2}DF,SV:S),C,0,0\n"            // too few fields
        "S:G$bad\n"
        "L:C$x.c$notanumber$1_0$1:10\n"
        "L:G$big$0_0$0:FFFFFFFFF\n"
        "Z:anything\n"
        "T:Fodd$s[({0}S:S$a$0_0$0({2}SI:S),Z,0,0)(broken\n"
        "S:G$weird$0_0$0({2}SI:S),E,0,0\n";          // a second declaration of one name
    const SymbolParse parse = parseCdb(text);
    ASSERT_TRUE(parse.symbols) << parse.error;
    const ProgramSymbols& s = *parse.symbols;
    // The flags start false, so a variable missing from the table fails the test as surely as one
    // with wrong fields.
    bool sawEmpty = false, sawWeird = false, sawOrphan = false;
    for (const Variable& v : s.variables) {
        if (v.name == "empty") sawEmpty = v.inRegisters && v.registers.empty();
        // weird is declared twice, first as QQ and later as SI. Each variable of that name sets
        // the flag anew and the last one counts, so the later, readable declaration must not have
        // replaced the unknown type.
        if (v.name == "weird") sawWeird = !v.type.known;
        // Addresses in the file are hexadecimal without a prefix: 30 is 0x30, or 48. No S: record
        // names orphan, so its entry has to come from the L: record alone.
        if (v.name == "orphan") sawOrphan = v.address == 0x30u;
    }
    EXPECT_TRUE(sawEmpty);
    EXPECT_TRUE(sawWeird);
    EXPECT_TRUE(sawOrphan);
    EXPECT_TRUE(s.cLines.empty());
    EXPECT_TRUE(s.functions().empty());
}

TEST(SymbolParserRobustness, FilesThatAreNotSymbolsAreToldWhy) {
    struct Case {
        const char* name;
        SymbolParse (*parse)(std::string_view);
        // A std::string keeps its length, which the binary case needs: it passes 6 for M, colon, x
        // and the bytes 0, 1 and 2, where a plain C string would end at the zero.
        std::string text;
    };
    const Case cases[] = {
        {"empty cdb", parseCdb, ""},
        {"binary cdb", parseCdb, std::string("M:x\0\1\2", 6)},
        {"text cdb", parseCdb, "hello world\nthis is no cdb\n"},
        {"empty rst", parseRst, ""},
        {"noi without DEF", parseNoi, "LOAD p.ihx\n"},
        {"map without header", parseMap, "     00000008  _ticks   demo\n"},
        {"sym without header", parseSym, "    A = 0000E0 L\n"},
    };
    for (const Case& c : cases) {
        const SymbolParse parse = c.parse(c.text);
        EXPECT_FALSE(parse.symbols) << c.name;
        EXPECT_FALSE(parse.error.empty()) << c.name;
    }
}

TEST(SymbolParserRobustness, EveryCutOfARealFileReads) {
    const std::string text =
        "M:demo\nF:G$main$0_0$0({2}DF,SV:S),C,0,0,0,0,0\nS:G$ticks$0_0$0({1}SC:U),E,0,0\n"
        "T:Fdemo$point[({0}S:S$x$0_0$0({2}SI:S),Z,0,0)({2}S:S$y$0_0$0({1}SC:U),Z,0,0)]\n"
        "S:Ldemo.main$s$1_0$6({2}SI:S),R,0,0,[r5,r6]\nL:G$ticks$0_0$0:8\nL:C$demo.c$38$1_0$10:AC\n"
        "L:G$main$0$0:AC\nL:XG$main$0$0:E8\n";
    // Both ends are tried: cut 0 is the empty text, and a cut equal to the size is the whole of
    // it.
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        // No terminator follows the part, as text[cut] is still the next character of the full
        // text, so a reader has to stop by the view's length.
        const std::string_view part(text.data(), cut);
        // The text is a .cdb, so the other four readers are also tried on a format that is not
        // theirs.
        for (auto parse : {parseCdb, parseRst, parseNoi, parseMap, parseSym}) {
            const SymbolParse result = parse(part);
            EXPECT_TRUE(result.symbols || !result.error.empty()) << cut;
        }
    }
}

// Ten megabytes of records read, and a file past the limit is refused. How
// fast is no test's business (its time depends on the machine and its load);
// a parser that took hours would meet the unit tests' time limit.
TEST(SymbolParserRobustness, TenMegabytesReadAndALargerFileIsRefused) {
    std::string text = "M:big\n";
    for (uint32_t i = 0; text.size() < 10u << 20; ++i) {
        const std::string n = std::to_string(i);
        text += "S:G$v" + n + "$0_0$0({1}SC:U),E,0,0\nL:G$v" + n + "$0_0$0:" + std::to_string(i % 0x80) + "\n";
        text += "L:C$big.c$" + n + "$1_0$1:" + std::to_string(i % 0x10000) + "\nL:A$big$" + n + ":10\n";
    }
    const SymbolParse parse = parseCdb(text);
    ASSERT_TRUE(parse.symbols) << parse.error;
    EXPECT_GT(parse.symbols->variables.size(), 50'000u);

    // A NoICE file as large, of functions, plain names and lines, which meet one another.
    std::string noi;
    for (uint32_t i = 0; noi.size() < 10u << 20; ++i) {
        const std::string n = std::to_string(i);
        const std::string at = std::to_string(i % 0x10000);
        noi += "DEF G$f" + n + "$0$0 0x" + at + "\nDEF _f" + n + " 0x" + at + "\nDEF _plain" + n + " 0x" + at +
               "\nDEF C$n.c$" + n + "$1_0$1 0x" + at + "\n";
    }
    const SymbolParse noiParse = parseNoi(noi);
    ASSERT_TRUE(noiParse.symbols) << noiParse.error;

    test::ScratchDirectory scratch("tarno-symbols");
    std::string huge(maxSymbolFileBytes + 1, 'x');
    const std::string path = scratch.write("huge.cdb", huge);
    const SymbolLoad load = loadSymbolFile(path);
    EXPECT_FALSE(load.symbols);
    EXPECT_NE(load.message.find("larger than"), std::string::npos) << load.message;
    EXPECT_EQ(load.message.find('\n'), std::string::npos);
}

TEST(SymbolFiles, FoundBesideTheProgramByItsStemAndToldInOneLine) {
    test::ScratchDirectory scratch("tarno-symbols");
    const std::string program = scratch.write("prog.ihx", ":00000001FF\n");
    // This has to run before prog.noi is written, since the later steps add files to the same
    // directory.
    EXPECT_FALSE(loadSymbolsBeside(program).symbols);
    EXPECT_TRUE(loadSymbolsBeside(program).message.empty());  // nothing there: nothing to tell
    scratch.write("prog.noi", "DEF _ticks 0x8\nDEF G$main$0$0 0xAC\nDEF XG$main$0$0 0xE8\nLOAD prog.ihx\n");
    SymbolLoad load = loadSymbolsBeside(program);
    ASSERT_TRUE(load.symbols) << load.message;
    // main is the one function, and its XG record gives the end rather than a second one. _ticks
    // is counted neither as a function nor as a label.
    EXPECT_EQ(load.message, "Symbols from prog.noi: 1 function, 0 labels, 0 C lines");
    // A broken .cdb is told and the next file is read.
    scratch.write("prog.cdb", "garbage\n");
    load = loadSymbolsBeside(program);
    ASSERT_TRUE(load.symbols);
    EXPECT_EQ(load.message, "Symbols from prog.noi: 1 function, 0 labels, 0 C lines; prog.cdb not read");
    // Naming the file directly leaves nothing to fall back on, so the same .cdb now gives no
    // symbols and the full reason.
    const SymbolLoad broken = loadSymbolFile((scratch / "prog.cdb").string());
    EXPECT_FALSE(broken.symbols);
    EXPECT_EQ(broken.message, "prog.cdb: no SDCC debug records, symbols not loaded");
}

}  // namespace
}  // namespace tarno

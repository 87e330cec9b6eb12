// The values E shows for the two-file program in every memory model, each
// at a pc reached by counting instructions from reset, and each checked twice:
// against what the C source says the variable holds there, and against the
// memory s51 has after as many instructions of the same HEX file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/cycle.h"
#include "debugger/examine.h"
#include "debugger/variable_value.h"
#include "s51_session.h"
#include "shell/source_commands.h"
#include "symbols/symbol_parsers.h"
#include "symbols/symbol_files.h"
#include "two_files_fixture.h"

namespace tarno::test {
namespace {

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "";
    while (!dirs.empty()) {
        const auto colon = dirs.find(':');
        const std::string dir(dirs.substr(0, colon));
        dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
        struct stat st {};
        if (!dir.empty() && ::stat((dir + "/" + program).c_str(), &st) == 0) return true;
    }
    return false;
}

std::string hex4(uint32_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

// The external data s51 is asked for: every variable of the program lies below it.
constexpr conformance::XramWindow xdataWindow{0x0000, 0x0100};
// Far beyond the program: a breakpoint there is never reached, so s51 runs
// exactly the steps it is given.
constexpr uint16_t nowhere = 0xFFF0;

class ValuesTest : public CProgramTest, public ::testing::WithParamInterface<TwoFilesBuild> {
protected:
    void SetUp() override { loadProgram(twoFiles(GetParam())); }

    uint16_t lineAddress(std::string_view file, uint32_t line) {
        const auto found = addressesOfLine(symbols(), file, line);
        EXPECT_FALSE(found.empty()) << file << ":" << line;
        return found.empty() ? 0 : found.front();
    }

    // From reset, one instruction at a time, to the hit-th arrival at an address.
    void runToHit(uint16_t address, int hit) {
        loadProgram(twoFiles(GetParam()));
        steps = 0;
        for (int seen = 0;;) {
            if (machine().cpu.pc == address && ++seen == hit) return;
            ASSERT_LT(steps, 3'000'000u) << "never reached " << hex4(address) << " the " << hit << "th time";
            stepInstruction(machine());
            ++steps;
        }
    }
    void runToLine(std::string_view file, uint32_t line, int hit = 1) { runToHit(lineAddress(file, line), hit); }

    std::string shown(std::string_view name) {
        return foundText(machine(), symbols(), findVariable(symbols(), name, machine().cpu.pc));
    }

    // The memories and registers s51 has after as many instructions. Its
    // report has no SFRs (P2, the pdata page, among them) and no code
    // memory: those are ours, the same HEX file's.
    void s51Machine(Machine& theirs) {
        const std::vector<conformance::S51Job> jobs{{twoFiles(GetParam()).hex(), 0, nowhere, steps, xdataWindow}};
        std::string error;
        const auto results = conformance::runS51Jobs("s51", jobs, twoFiles(GetParam()).path(""), error);
        ASSERT_TRUE(error.empty()) << error;
        ASSERT_TRUE(results.at(0).snapshot) << results.at(0).error;
        const conformance::Snapshot& s51 = *results[0].snapshot;
        ASSERT_EQ(s51.pc, machine().cpu.pc) << "s51 after " << steps << " instructions";
        for (std::size_t i = 0; i < s51.iram.size(); ++i) theirs.iram[i] = s51.iram[i];
        for (std::size_t i = 0; i < s51.xram.size(); ++i) (*theirs.external)[xdataWindow.start + i] = s51.xram[i];
        theirs.cpu.psw = s51.psw;
        theirs.cpu.sp = s51.sp;
        theirs.cpu.pc = s51.pc;
        theirs.cpu.a = s51.a;
        theirs.cpu.b = s51.b;
        theirs.cpu.dptr = s51.dptr;
        theirs.sfr = machine().sfr;
        *theirs.program = *machine().program;
    }

    // Each name read from the memory s51 has after as many instructions
    // shows what TARNO shows from its own.
    void expectS51Agrees(std::initializer_list<std::string_view> names) {
        if (!onPath("s51")) GTEST_SKIP() << "s51 is not installed (Debian package ucsim)";
        Machine theirs;
        ASSERT_NO_FATAL_FAILURE(s51Machine(theirs));
        for (std::string_view name : names) {
            const FoundVariable found = findVariable(symbols(), name, machine().cpu.pc);
            EXPECT_EQ(foundText(theirs, symbols(), found), foundText(machine(), symbols(), found))
                << name << " at " << hex4(machine().cpu.pc) << " after " << steps << " instructions";
        }
    }

    // The same for expressions, as E shows them.
    std::string examined(std::string_view text) { return examineText(machine(), symbols(), text); }
    void expectS51AgreesOnExpressions(const std::vector<std::string_view>& texts) {
        if (!onPath("s51")) GTEST_SKIP() << "s51 is not installed (Debian package ucsim)";
        Machine theirs;
        ASSERT_NO_FATAL_FAILURE(s51Machine(theirs));
        for (std::string_view text : texts)
            EXPECT_EQ(examineText(theirs, symbols(), text), examined(text))
                << text << " at " << hex4(machine().cpu.pc) << " after " << steps << " instructions";
    }

    uint64_t steps = 0;
};

TEST_P(ValuesTest, TheLocalOfTheBlockThePcIsInIsShownNotOneOfASiblingOrAHiddenOne) {
    // Two sibling blocks of main each declare s: 10 is left in the first.
    runToLine("main.c", 19);
    EXPECT_EQ(shown("s"), "main.s = 10 (0x0A)");
    expectS51Agrees({"s"});
    runToLine("main.c", 25, 3);  // i == 2 in the second block's loop
    EXPECT_EQ(shown("s"), "main.s = 7 (0x07)");
    expectS51Agrees({"s"});
    // shade's inner block hides its t for a while; the loop after it sees the outer t.
    runToLine("util.c", 45);
    EXPECT_EQ(shown("t"), "shade.t = 9 (0x09)");
    runToLine("util.c", 49, 3);  // j == 2: t = 1 + sum_to(0) + sum_to(1)
    EXPECT_EQ(shown("t"), "shade.t = 2 (0x02)") << "not the inner block's t, which holds 10";
    expectS51Agrees({"t"});
}

TEST_P(ValuesTest, AStaticIsTheOneOfThePcsFileAndEachIsReachedByItsFileFromAnywhere) {
    runToLine("util.c", 17);  // in bump, after counter += by
    EXPECT_EQ(shown("counter"), "util.c:counter = 503 (0x01F7)");
    EXPECT_EQ(shown("main.c:counter"), "main.c:counter = 7 (0x0007)");
    EXPECT_EQ(shown("calls"), "bump.calls = 1 (0x0001)");
    expectS51Agrees({"counter", "main.c:counter", "calls"});
    runToLine("main.c", 33);  // back in main: counter += bump(3) done
    EXPECT_EQ(shown("counter"), "main.c:counter = 510 (0x01FE)");
    EXPECT_EQ(shown("util.c:counter"), "util.c:counter = 503 (0x01F7)");
    EXPECT_EQ(shown("util:counter"), "util.c:counter = 503 (0x01F7)") << "the module's name does as well";
    EXPECT_EQ(shown("bump.calls"), "bump.calls = 1 (0x0001)") << "a function's static, from outside it";
    EXPECT_EQ(shown("util.c:bump.calls"), "bump.calls = 1 (0x0001)");
    EXPECT_EQ(shown("calls"), "calls is a local of bump: the pc is not in it (bump.calls names it)");
    EXPECT_EQ(shown("result"), "result = 0 (0x0000)") << "a global of one name goes as it went";
    EXPECT_EQ(shown("nosuch.c:counter"), "nosuch.c:counter is not known");
    expectS51Agrees({"counter", "util.c:counter", "bump.calls"});
}

TEST_P(ValuesTest, OutsideEveryFunctionAStaticOfTwoFilesIsShownFromBoth) {
    // The jump to main after the initialisers, a label of the map's.
    const SymbolLoad map = loadSymbolFile(twoFiles(GetParam()).path("prog.map"));
    ASSERT_TRUE(map.symbols) << map.message;
    const auto startup = addressesOfName(*map.symbols, "__sdcc_program_startup");
    ASSERT_FALSE(startup.empty());
    runToHit(static_cast<uint16_t>(startup.front().address), 1);
    ASSERT_EQ(functionContaining(symbols(), machine().cpu.pc), nullptr);
    EXPECT_EQ(shown("counter"), "counter is one of 2 (a static of each file; file.c:counter names one): "
                                "main.c:counter = 7 (0x0007); util.c:counter = 500 (0x01F4)");
    expectS51Agrees({"counter"});
}

TEST_P(ValuesTest, ASignedBitFieldIsShownWithItsSign) {
    runToLine("main.c", 32);  // the three fields are set
    EXPECT_EQ(shown("fields"), "fields = {u = 5, d = -3, last = 66 'B'}");
    expectS51Agrees({"fields"});
}

TEST_P(ValuesTest, TheStackLocalsOfAReentrantFunctionAreReadFromItsFrame) {
    runToLine("util.c", 33, 4);  // sum_to(4), k == 4: total = 1 + 2 + 3
    EXPECT_EQ(shown("total"), "sum_to.total = 6 (0x0006)");
    EXPECT_EQ(shown("k"), "sum_to.k = 4 (0x04)");
    EXPECT_EQ(shown("n"), "sum_to.n = 4 (0x04)");
    expectS51Agrees({"total", "k", "n"});
    // product(510, 7): with --stack-auto its second parameter is below the frame.
    runToLine("util.c", 24);
    EXPECT_EQ(shown("b"), "product.b = 7 (0x0007)");
    expectS51Agrees({"b"});
}

// Struct members, array elements, pointers of each space followed, a union,
// bit fields: each as the C source says and as s51's memory holds it.
TEST_P(ValuesTest, ExpressionsReadMembersElementsAndWhatPointersPointTo) {
    runToLine("main.c", 36);  // while (1): every initialiser and main's stores done
    struct Case {
        std::string_view text;
        std::string_view shown;
    };
    const Case cases[] = {
        {"parr[1].second", "parr[1].second = -200000 (0xFFFCF2C0)"},
        {"parr[2].tag - parr[0].tag", "parr[2].tag - parr[0].tag = 2 (0x0002)"},
        {"probe.samples[1]", "probe.samples[1] = -20 (0xFFEC)"},
        {"probe.f.last", "probe.f.last = 51 '3'"},
        {"xbuf[2]", "xbuf[2] = 7 (0x07)"},
        {"*xp", "*xp = 5 (0x05)"},
        {"xp[1]", "xp[1] = 7 (0x07)"},
        {"*gx + gx[1]", "*gx + gx[1] = 15 (0x000F)"},
        {"gp->samples[2]", "gp->samples[2] = 30 (0x001E)"},
        {"gp->f.d", "gp->f.d = -1"},
        {"(*gp).id", "(*gp).id = 7 (0x07)"},
        {"fields.d", "fields.d = -3"},
        {"fields.u + fields.d", "fields.u + fields.d = 2 (0x0002)"},
        {"uw.b[1]", "uw.b[1] = 18 (0x12)"},
        {"uw.w == 0x1234", "uw.w == 0x1234 = 1 (0x0001)"},
        {"*dp", "*dp = -321 (0xFEBF)"},
        {"*ip", "*ip = 153 (0x99)"},
        {"*cp", "*cp = 82 'R'"},
        {"ctab[3]", "ctab[3] = 78 'N'"},
    };
    std::vector<std::string_view> texts;
    for (const Case& c : cases) {
        EXPECT_EQ(examined(c.text), c.shown) << c.text;
        texts.push_back(c.text);
    }
    expectS51AgreesOnExpressions(texts);
}

TEST_P(ValuesTest, ExpressionsReadTheStackFrameOfAReentrantFunction) {
    runToLine("util.c", 33, 4);  // sum_to(4), k == 4: total = 1 + 2 + 3
    EXPECT_EQ(examined("total * 10 + k"), "total * 10 + k = 64 (0x0040)");
    EXPECT_EQ(examined("n - k"), "n - k = 0 (0x0000)");
    EXPECT_EQ(examined("*&total"), "*&total = 6 (0x0006)");
    EXPECT_EQ(examined("sum_to.total << 1"), "sum_to.total << 1 = 12 (0x000C)");
    expectS51AgreesOnExpressions({"total * 10 + k", "n - k", "*&total", "&k"});
}

// The whole of a value on the screen: over the message window's rows, or,
// when it has more rows than the window, in a window of its own.
class WholeValueTest : public CProgramTest {
protected:
    void SetUp() override {
        loadProgram(twoFiles(twoFilesBuilds[0]));
        const uint16_t end = addressesOfLine(symbols(), "main.c", 36).at(0);  // while (1)
        while (machine().cpu.pc != end) stepInstruction(machine());
    }
    void examine(std::string_view name) {
        terminal.pushKeys(name);
        terminal.pushKey(key::Enter);
    }
    // The message window's interior rows, blanks at the end taken off.
    std::vector<std::string> messageRows() {
        std::vector<std::string> rows;
        for (int y = 19; y <= 23; ++y) {
            std::string text = row(y).substr(1, 78);
            rows.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
        }
        return rows;
    }
    // The answer that begins with `start` in the message window, its rows joined again.
    std::string answer(std::string_view start) {
        const std::vector<std::string> rows = messageRows();
        std::string text;
        bool in = false;
        for (const std::string& r : rows) {
            if (r.starts_with(start)) {
                in = true;
                text = r;
            } else if (in) {
                EXPECT_TRUE(r.starts_with("  ")) << "a continued row: " << r;
                text += ' ';
                text += r.substr(2);
            }
        }
        EXPECT_TRUE(in) << "no row begins with " << start;
        return text;
    }
};

TEST_F(WholeValueTest, AnArrayAndAnArrayOfStructsAreShownWholeOverSeveralRows) {
    examine("xbuf");
    EXPECT_EQ(showVariableCommand(*session), CommandFinish::Direct);
    std::string xbuf = "xbuf = {4 (0x04), 5 (0x05), 7 (0x07)";
    for (int i = 3; i < 14; ++i) xbuf += ", 0 (0x00)";
    xbuf += ", 5 (0x05), 10 (0x0A)}";
    EXPECT_EQ(answer("xbuf = "), xbuf) << "all 16 elements";
    examine("parr");
    EXPECT_EQ(showVariableCommand(*session), CommandFinish::Direct);
    EXPECT_EQ(answer("parr = "),
              "parr = {{first = 1 (0x0001), second = 100000 (0x000186A0), tag = 97 'a'}, "
              "{first = -2 (0xFFFE), second = -200000 (0xFFFCF2C0), tag = 98 'b'}, "
              "{first = 3 (0x0003), second = 300000 (0x000493E0), tag = 99 'c'}}");
    for (const std::string& r : messageRows()) EXPECT_FALSE(r.empty()) << "no row left blank by a wrap";
}

TEST_F(WholeValueTest, AnExpressionIsShownAsANameIsAndWhatCannotBeHadSaysWhy) {
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"parr[1]", "parr[1] = {first = -2 (0xFFFE), second = -200000 (0xFFFCF2C0), tag = 98 'b'}"},
        {"*xp + 1", "*xp + 1 = 6 (0x0006)"},
        {"gp->samples", "gp->samples = {10 (0x000A), -20 (0xFFEC), 30 (0x001E)}"},
        {"xbuf[1", "xbuf[1: the [ at column 5 is not closed"},
        {"*result", "*result: cannot dereference an int"},
    };
    for (const auto& c : cases) {
        examine(c.text);
        EXPECT_EQ(showVariableCommand(*session), CommandFinish::Direct);
        EXPECT_EQ(answer(c.text), c.shown);
        EXPECT_EQ(session->runControl.variableName, c.text) << "offered again at the next E";
    }
}

// An xdata array of 64 bytes, counting up from 0x0180: more rows than the message window holds.
void addLongArray(ProgramSymbols& symbols, Machine& m) {
    Variable big;
    big.name = "big";
    big.rawType = "({64}DA64d,SC:U)";
    big.type = parseTypeChain(big.rawType);
    big.space = 'F';
    big.address = 0x0180;
    symbols.variables.push_back(big);
    finishSymbols(symbols);
    for (int i = 0; i < 64; ++i) (*m.external)[0x0180 + i] = static_cast<uint8_t>(i);
}

TEST_F(WholeValueTest, AValueOfMoreRowsThanTheMessageWindowHoldsIsShownInAWindowThatScrolls) {
    addLongArray(*session->symbols, machine());
    examine("big");
    terminal.pushKey(key::End);
    // The keys run out with the window open: the screen is as the user sees it then.
    EXPECT_THROW(showVariableCommand(*session), std::runtime_error);
    const std::string screen = terminal.dump();
    EXPECT_NE(screen.find(" big: rows "), std::string::npos) << screen;
    EXPECT_NE(screen.find("63 '?'}"), std::string::npos) << "End shows the last element:\n" << screen;
}

TEST_F(WholeValueTest, TheWindowOfALongValueClosesOnEscAndTheMessageWindowSaysSo) {
    addLongArray(*session->symbols, machine());
    const std::string codeRowBefore = row(3);
    examine("big");
    terminal.pushKey(key::PgDn);
    terminal.pushKey(key::Esc);
    EXPECT_EQ(showVariableCommand(*session), CommandFinish::Direct);
    EXPECT_EQ(row(3), codeRowBefore) << "the screen under the window is back";
    const std::vector<std::string> rows = messageRows();
    EXPECT_TRUE(rows[0].starts_with("big = {0 (0x00), 1 (0x01), ")) << terminal.dump();
    EXPECT_TRUE(rows[1].starts_with("  ")) << rows[1];
    EXPECT_TRUE(rows[4].starts_with("  ... ")) << rows[4];
    EXPECT_NE(rows[4].find("rows in all, shown in a window"), std::string::npos) << rows[4];
}

INSTANTIATE_TEST_SUITE_P(Builds, ValuesTest, ::testing::ValuesIn(twoFilesBuilds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarno::test

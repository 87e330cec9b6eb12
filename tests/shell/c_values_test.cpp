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

    // Each name read from the memory s51 has after as many instructions
    // shows what TARNO shows from its own.
    void expectS51Agrees(std::initializer_list<std::string_view> names) {
        if (!onPath("s51")) GTEST_SKIP() << "s51 is not installed (Debian package ucsim)";
        const std::vector<conformance::S51Job> jobs{{twoFiles(GetParam()).hex(), 0, nowhere, steps, xdataWindow}};
        std::string error;
        const auto results = conformance::runS51Jobs("s51", jobs, twoFiles(GetParam()).path(""), error);
        ASSERT_TRUE(error.empty()) << error;
        ASSERT_TRUE(results.at(0).snapshot) << results.at(0).error;
        const conformance::Snapshot& s51 = *results[0].snapshot;
        ASSERT_EQ(s51.pc, machine().cpu.pc) << "s51 after " << steps << " instructions";
        Machine theirs;
        for (std::size_t i = 0; i < s51.iram.size(); ++i) theirs.iram[i] = s51.iram[i];
        for (std::size_t i = 0; i < s51.xram.size(); ++i) (*theirs.external)[xdataWindow.start + i] = s51.xram[i];
        theirs.cpu.psw = s51.psw;
        theirs.cpu.sp = s51.sp;
        theirs.cpu.pc = s51.pc;
        for (std::string_view name : names) {
            const FoundVariable found = findVariable(symbols(), name, machine().cpu.pc);
            EXPECT_EQ(foundText(theirs, symbols(), found), foundText(machine(), symbols(), found))
                << name << " at " << hex4(machine().cpu.pc) << " after " << steps << " instructions";
        }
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

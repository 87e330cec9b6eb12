// Names and C lines at the address prompts, and the symbols read with each load.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "session_fixture.h"
#include "shell/breakpoint_commands.h"
#include "shell/load_command.h"
#include "shell/view_commands.h"
#include "symbols/symbol_parsers.h"
#include "views/code_window.h"

namespace tarno::test {
namespace {

constexpr const char* demoCdb =
    "M:demo\n"
    "F:G$add$0_0$0({2}DF,SI:S),C,0,0,0,0,0\n"
    "F:G$sum_to$0_0$0({2}DF,SI:S),C,0,0,0,0,0\n"
    "F:G$main$0_0$0({2}DF,SV:S),C,0,0,0,0,0\n"
    "S:G$ticks$0_0$0({1}SC:U),E,0,0\n"
    "L:G$ticks$0_0$0:8\n"
    "L:G$add$0$0:70\nL:XG$add$0$0:7E\n"
    "L:G$sum_to$0$0:7F\nL:C$demo.c$30$1_0$6:85\nL:C$demo.c$31$3_0$8:8C\nL:C$demo.c$30$2_0$7:A4\nL:XG$sum_to$0$0:AB\n"
    "L:G$main$0$0:AC\nL:C$demo.c$38$1_0$10:AC\nL:XG$main$0$0:E8\n";

class SymbolPromptsTest : public SessionTest {
protected:
    void SetUp() override {
        start();
        session->symbols = parseCdb(demoCdb).symbols;
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // symbols.
        ASSERT_TRUE(session->symbols);
    }
    // The order is the one activeBreakpoints gives, not sorted, and the comparisons below depend
    // on it: 00AC, set first, comes before 0085.
    std::vector<uint16_t> set() {
        const auto held = activeBreakpoints(session->breakpoints);
        return {held.begin(), held.end()};
    }
    std::string messageLine(int y) {
        // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text
        // is erased and the result is empty.
        std::string text = row(y).substr(1, 78);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    // The keys are queued first, because the command reads them at its prompt while it runs.
    void add(const std::string& typed) {
        terminal.pushKeys(typed);
        terminal.pushKey(key::Enter);
        setBreakpointCommand(*session);
    }
};

TEST_F(SymbolPromptsTest, BreakpointsByNameByLineAndByNumber) {
    add("main");
    EXPECT_EQ(set(), (std::vector<uint16_t>{0x00AC}));
    add("demo.c:30");  // a for header: before the loop and after its body
    EXPECT_EQ(set(), (std::vector<uint16_t>{0x00AC, 0x0085, 0x00A4}));
    add("add");  // a name before a number
    add("0add");
    EXPECT_EQ(set(), (std::vector<uint16_t>{0x00AC, 0x0085, 0x00A4, 0x0070, 0x0ADD}));
    // One removal by C line takes both of its addresses, 0085 and 00A4.
    terminal.pushKeys("demo.c:30");
    terminal.pushKey(key::Enter);
    removeBreakpointCommand(*session);
    EXPECT_EQ(set(), (std::vector<uint16_t>{0x00AC, 0x0070, 0x0ADD}));
}

TEST_F(SymbolPromptsTest, ANameThatReadsAsANumberIsTheNameAndTheMessageWindowSaysSo) {
    add("add");
    EXPECT_EQ(messageLine(21), "Breakpoints: 0070");
    EXPECT_EQ(messageLine(22), "add is the program's name, not the number 0ADD (write 0x0ADD for that)");
    // The first answer and its note took rows 21 and 22, so this answer comes on row 23.
    add("0x0add");
    EXPECT_EQ(messageLine(23), "Breakpoints: 0070 0ADD");
    EXPECT_EQ(set(), (std::vector<uint16_t>{0x0070, 0x0ADD}));
}

// A breakpoint is an address of code: at a variable's address it would stop
// at whatever instruction happens to lie there, or never.
TEST_F(SymbolPromptsTest, DataVariablesAreNoBreakpointsAndSayWhereTheyAre) {
    add("_ticks");
    EXPECT_EQ(messageLine(21), "Breakpoints: _ticks is a variable at internal:08, not code: W watches it");
    add("ticks");
    EXPECT_EQ(messageLine(22), "Breakpoints: ticks is a variable at internal:08, not code: W watches it");
    EXPECT_TRUE(set().empty());
}

TEST_F(SymbolPromptsTest, UnknownNamesAndLinesAreToldAndChangeNothing) {
    add("nosuch");
    EXPECT_EQ(messageLine(21), "Breakpoints: No symbol nosuch");
    add("demo.c:29");
    EXPECT_EQ(messageLine(22), "Breakpoints: No code for demo.c:29");
    EXPECT_TRUE(set().empty());
}

TEST_F(SymbolPromptsTest, CodeAddressByName) {
    terminal.pushKeys("sum_to");
    terminal.pushKey(key::Enter);
    setCodeAddress(*session);
    EXPECT_EQ(session->positions.codeWindowStart, 0x007F);
    ViewContext view = session->view();
    drawCodeWindow(view);
    EXPECT_EQ(row(1).substr(1, 20), "007F sum_to:    NOP ") << row(1);
}

TEST_F(SymbolPromptsTest, EveryLoadReadsTheSymbolsBesideTheProgram) {
    const std::string program = writeFile("prog.hex", ":00000001FF\n");
    const std::string noi = writeFile("prog.noi", "DEF G$start$0$0 0x10\nDEF XG$start$0$0 0x20\nLOAD prog.hex\n");
    session->currentFileName = program;
    ASSERT_TRUE(loadCurrentFile(*session));
    ASSERT_TRUE(session->symbols);
    // SetUp had already put symbols in the session, so only a name that demoCdb lacks shows that
    // prog.noi was read.
    EXPECT_FALSE(addressesOfName(*session->symbols, "start").empty());
    bool told = false;
    // Searching rows 19 to 24 leaves open where among the load's messages this one falls. XG$start
    // marks the end of start, so the count stays at 1 function.
    for (int y = 19; y < 25; ++y) told |= messageLine(y) == "Symbols from prog.noi: 1 function, 0 labels, 0 C lines";
    EXPECT_TRUE(told);
    // Without the file the next load leaves the program without names.
    std::filesystem::remove(noi);
    ASSERT_TRUE(loadCurrentFile(*session));
    EXPECT_FALSE(session->symbols);
}

}  // namespace
}  // namespace tarno::test

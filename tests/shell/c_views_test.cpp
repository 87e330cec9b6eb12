/*
 * Runs a compiled C program to chosen source lines, calls the code-mode and show-variable commands
 * directly, and checks what the terminal then displays. The pc decides much of the result: which
 * lines the code window holds, which row is reversed and which locals can be named, so the tests
 * first move it with runToLine or a step. Results are read back from the drawn screen through
 * small helpers for the window's title, its rows and the last message. Prompts take their keys
 * from the terminal's queue, which has to be filled before the command is called.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <string>

#include "c_program_fixture.h"
#include "shell/run_commands.h"
#include "shell/source_commands.h"
#include "shell/step_commands.h"

namespace tarno::test {
namespace {

// The code window's C modes and the variables of tests/shell/c_fixtures/walk.c.
class CViewsTest : public CProgramTest {
protected:
    // One CompiledC serves the whole suite and is released after its last test; each test loads it
    // again in SetUp.
    static void SetUpTestSuite() { walk = std::make_unique<CompiledC>("walk"); }
    static void TearDownTestSuite() { walk.reset(); }
    void SetUp() override { loadProgram(*walk); }

    // The breakpoint is taken out again before the pc is checked, so later runs in the same test
    // do not stop there. A line without code makes at(0) throw, which fails the test.
    void runToLine(uint32_t line) {
        const uint16_t address = addressesOfLine(symbols(), "walk.c", line).at(0);
        ASSERT_EQ(addBreakpoint(session->breakpoints, address), AddBreakpoint::Added);
        runProgram(*session, 0);
        removeBreakpoint(session->breakpoints, address);
        ASSERT_EQ(machine().cpu.pc, address);
    }
    // The code window's interior row, 41 characters.
    std::string codeRow(int row) { return this->row(row + 1).substr(1, 41); }
    // Rows count from 0 below the title, hence row + 1; only the first interior cell is looked at.
    bool reversed(int row) { return terminal.attr(1, row + 1) == 0x71; }
    std::string title() { return this->row(0).substr(1, 41); }
    // Trailing blanks are cut. On a blank row find_last_not_of gives npos, npos + 1 wraps to 0,
    // and the result is an empty string.
    std::string lastMessage() {
        std::string line = row(23).substr(1, 78);
        return line.substr(0, line.find_last_not_of(' ') + 1);
    }
    // The name and Enter are queued first because the command reads them from its prompt before it
    // returns.
    std::string shown(const std::string& name) {
        terminal.pushKeys(name);
        terminal.pushKey(key::Enter);
        EXPECT_EQ(showVariableCommand(*session), CommandFinish::Direct);
        return lastMessage();
    }
    static std::unique_ptr<CompiledC> walk;
};
std::unique_ptr<CompiledC> CViewsTest::walk;

// The text may have at most 41 characters: the subtraction is unsigned and would wrap to a huge
// count.
std::string padded(std::string text) { return text.append(41 - text.size(), ' '); }

TEST_F(CViewsTest, TheModeKeyGoesThroughMixedAndSourceAndBack) {
    runToLine(38);
    ASSERT_EQ(addBreakpoint(session->breakpoints, addressesOfLine(symbols(), "walk.c", 39).at(0)), AddBreakpoint::Added);

    codeModeCommand(*session);
    EXPECT_TRUE(title().starts_with(" Mixed ")) << title();
    EXPECT_EQ(codeRow(0), padded(";38: total = square(3);")) << "the pc's line first, as the listing has it";
    EXPECT_TRUE(codeRow(1).starts_with("00F9 main:      MOV   DPTR,#0003")) << "with its names: " << codeRow(1);
    // The operand 00 9B is square's address, where the disassembly starts once the pc has stepped
    // into it.
    EXPECT_TRUE(codeRow(2).starts_with("00FC 12 00 9B   LCALL square")) << codeRow(2);
    EXPECT_TRUE(reversed(1)) << "the pc's instruction";
    EXPECT_FALSE(reversed(0));

    codeModeCommand(*session);
    EXPECT_TRUE(title().starts_with(" Source walk.c:38 ")) << title();
    // The file ends at line 46: its last 16 lines.
    EXPECT_EQ(codeRow(0), padded("  31  {"));
    EXPECT_EQ(codeRow(7), padded("  38      total = square(3);"));
    EXPECT_TRUE(reversed(7));
    EXPECT_FALSE(reversed(6));
    EXPECT_EQ(codeRow(8).back(), '*') << "line 39 has a breakpoint";
    EXPECT_EQ(codeRow(7).back(), ' ');

    // The mode stays while the pc moves, and the window follows it.
    stepLineCommand(*session);
    EXPECT_TRUE(title().starts_with(" Source walk.c:20 ")) << title();
    EXPECT_TRUE(reversed(5));
    EXPECT_EQ(codeRow(5), padded("  20      return v * v;"));

    codeModeCommand(*session);
    // Only letters are counted, so whatever the border is drawn with does not matter. The cast is
    // needed because isalpha is undefined for negative values.
    EXPECT_EQ(std::ranges::count_if(title(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }), 0)
        << "the disassembly has no title: " << title();
    EXPECT_TRUE(codeRow(0).starts_with("009B ")) << codeRow(0);
}

TEST_F(CViewsTest, ASourceFileThatCannotBeReadIsToldOnceAndTheDisassemblyShown) {
    runToLine(38);
    session->symbols->source = "/nonexistent-tarno/walk.cdb";
    // Starting from Mixed, one press of the mode key asks for the source view.
    session->positions.codeMode = CodeViewMode::Mixed;
    codeModeCommand(*session);
    EXPECT_EQ(lastMessage(), "Cannot show walk.c: No such file or directory");
    EXPECT_TRUE(title().starts_with(" Source: walk.c not read ")) << title();
    EXPECT_TRUE(codeRow(0).starts_with("00F9 ")) << codeRow(0);
    stepCommand(*session);
    EXPECT_EQ(lastMessage(), "Cannot show walk.c: No such file or directory");
    // A second report would have pushed the first one up to row 22.
    EXPECT_NE(row(22).substr(1, 45), "Cannot show walk.c: No such file or directory") << "told once";
}

TEST_F(CViewsTest, WithoutSymbolsTheModeAndVariableKeysSaySo) {
    session->symbols.reset();
    const std::string before = codeRow(0);
    codeModeCommand(*session);
    EXPECT_EQ(lastMessage(), "No C lines are known: the code window shows the disassembly");
    EXPECT_EQ(codeRow(0), before);
    EXPECT_EQ(session->positions.codeMode, CodeViewMode::Disassembly);
    EXPECT_EQ(showVariableCommand(*session), CommandFinish::Direct);
    EXPECT_EQ(lastMessage(), "No symbols are loaded") << "and no prompt";
    EXPECT_EQ(terminal.keysLeft(), 0u);
}

TEST_F(CViewsTest, VariablesShowByTheirTypes) {
    runToLine(42);  // after total = fact(3)
    struct Case {
        const char* name;
        const char* shown;
    };
    // The hex digits follow the variable's size: total has four, big has eight, and -100000 is
    // 2^32 - 100000 = 0xFFFE7960. Characters that print are shown in quotes, the string's closing
    // 0 in hex. A leading underscore finds the same variable.
    const Case cases[] = {
        {"counter", "counter = 1 (0x01)"},
        {"total", "total = 6 (0x0006)"},
        {"_total", "total = 6 (0x0006)"},
        {"big", "big = -100000 (0xFFFE7960)"},
        {"ratio", "ratio = 1.5"},
        {"table", "table = {1 (0x0001), -2 (0xFFFE), 3 (0x0003), 4 (0x0004)}"},
        {"where", "where = {x = 3 (0x0003), y = 112 'p'}"},
        {"flag", "flag = 0"},
        {"hello", "hello = {104 'h', 105 'i', 0 (0x00)}"},
        {"cursor", "cursor = xdata:0x1234"},
        {"P1", "P1 = 255 (0xFF)"},
        {"fact.n", "fact.n is a local of fact: the pc is not in it"},
        {"n", "n is a local of fact: the pc is not in it"},
        {"nosuch", "nosuch is not known"},
    };
    for (const Case& c : cases) EXPECT_EQ(shown(c.name), c.shown) << c.name;
    char pointer[40];
    std::snprintf(pointer, sizeof pointer, "name = code:0x%04X", addressOf("hello"));
    EXPECT_EQ(shown("name"), pointer) << "a generic pointer to the string in code memory";
    stepLineCommand(*session);
    EXPECT_EQ(shown("flag"), "flag = 1") << "the bit's address from the listing";
}

TEST_F(CViewsTest, LocalsShowWhileThePcIsInTheirFunction) {
    runToLine(40);
    EXPECT_EQ(shown("i"), "main.i = 0 (0x00)") << "a register local, bank 0";
    stepLineCommand(*session);
    stepLineCommand(*session);
    EXPECT_EQ(shown("i"), "main.i = 1 (0x01)");
    runToLine(26);  // return 1; in fact(1)
    EXPECT_EQ(shown("n"), "fact.n = 1 (0x0001)");
    // main is still waiting for fact to return, but only the function that holds the pc counts.
    EXPECT_EQ(shown("i"), "i is a local of main: the pc is not in it");
}

// The half-typed name is dropped and no message is added, not even that the name is unknown.
TEST_F(CViewsTest, EscAtTheNamePromptShowsNothing) {
    const std::string before = lastMessage();
    terminal.pushKeys("tot");
    terminal.pushKey(key::Esc);
    EXPECT_EQ(showVariableCommand(*session), CommandFinish::Direct);
    EXPECT_EQ(lastMessage(), before);
}

}  // namespace
}  // namespace tarno::test

// B, H and W by name with a C program built by SDCC: a name goes before the
// number it spells, a variable is watched in its own space and size, and a
// variable is no breakpoint.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "c_program_fixture.h"
#include "shell/breakpoint_commands.h"
#include "shell/run_control.h"
#include "shell/watch_commands.h"

namespace tarno::test {
namespace {

class NamedStopsTest : public CProgramTest {
protected:
    static void SetUpTestSuite() { names = std::make_unique<CompiledC>("names"); }
    static void TearDownTestSuite() { names.reset(); }
    void SetUp() override { loadProgram(*names); }

    void type(const std::string& typed, CommandFinish (*command)(Session&)) {
        terminal.pushKeys(typed);
        terminal.pushKey(key::Enter);
        command(*session);
    }
    // The last line of the message window with text on it.
    std::string lastMessage() {
        for (int y = 23; y >= 19; --y) {
            std::string text = row(y).substr(1, 78);
            text.erase(text.find_last_not_of(' ') + 1);
            if (!text.empty()) return text;
        }
        return "";
    }
    // The message window's rows end to end, as a long line wraps over them.
    std::string window() {
        std::string text;
        for (int y = 19; y <= 23; ++y) text += row(y).substr(1, 78);
        return text;
    }
    std::string messageLine(int y) {
        std::string text = row(y).substr(1, 78);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    // A run that ends: far more instructions than the loop of main needs.
    RunResult run() { return runProgram(*session, 60000); }
    const Variable& variable(std::string_view name) {
        for (const Variable& v : symbols().variables)
            if (v.name == name && v.address) return v;
        ADD_FAILURE() << name;
        return symbols().variables.front();
    }
    bool inMain(uint16_t pc) {
        const CodeLabel* f = functionContaining(symbols(), pc);
        return f != nullptr && f->name == "main";
    }
    static std::unique_ptr<CompiledC> names;
};
std::unique_ptr<CompiledC> NamedStopsTest::names;

// add#3 once was 0ADD#3, where the program has no code: the run went on for ever.
TEST_F(NamedStopsTest, AConditionByANameThatReadsAsHexadecimalStopsAtTheThirdCall) {
    type("add#3", conditionCommand);
    EXPECT_EQ(messageLine(22), "Conditions: " + conditionText({addressOf("add"), std::nullopt, 3, 0}));
    EXPECT_EQ(messageLine(23), "add is the program's name, not the number 0ADD (write 0x0ADD for that)");
    const RunResult stopped = run();
    EXPECT_EQ(stopped.stop, RunStop::Breakpoint);
    EXPECT_EQ(machine().cpu.pc, addressOf("add"));
    EXPECT_EQ(machine().iram[*variable("hits").address], 2) << "two calls returned before the third";
}

TEST_F(NamedStopsTest, AConditionOnACLineByItsFileAndNumber) {
    const auto line20 = addressesOfLine(symbols(), "names.c", 20);
    ASSERT_EQ(line20.size(), 1u);
    char hits[3];
    std::snprintf(hits, sizeof hits, "%02X", static_cast<unsigned>(*variable("hits").address));
    type("names.c:20:[" + std::string(hits) + "]==03", conditionCommand);
    ASSERT_TRUE(isBreakpoint(session->breakpoints, line20.front())) << lastMessage();
    EXPECT_EQ(run().stop, RunStop::Breakpoint);
    EXPECT_EQ(machine().cpu.pc, line20.front());
    EXPECT_EQ(machine().iram[*variable("hits").address], 3);
}

TEST_F(NamedStopsTest, AWatchpointByNameWatchesEveryByteOfTheVariable) {
    const uint32_t counter = *variable("counter").address;
    type("counter:w", watchpointCommand);
    ASSERT_EQ(session->stopConditions.watchpoints.size(), 2u) << lastMessage();
    // The start-up code clears the RAM first; main adds 300 (012C), low byte first.
    std::vector<std::pair<uint16_t, uint8_t>> written;
    while (written.size() < 2) {
        ASSERT_EQ(run().stop, RunStop::Watchpoint) << lastMessage();
        const MemoryAccess& access = session->runControl.watchHit->access;
        EXPECT_EQ(access.space, AccessSpace::Internal);
        EXPECT_EQ(access.kind, AccessKind::Write);
        if (inMain(access.pc)) written.emplace_back(access.address, access.value);
    }
    EXPECT_EQ(written, (std::vector<std::pair<uint16_t, uint8_t>>{{counter, 0x2C}, {counter + 1, 0x01}}));
}

TEST_F(NamedStopsTest, AWatchpointByNameTakesTheVariablesOwnSpace) {
    type("xcount:w", watchpointCommand);
    type("flag:w==01", watchpointCommand);
    const std::string listed = lastMessage();
    EXPECT_NE(listed.find("data:"), std::string::npos) << listed;
    EXPECT_NE(listed.find("bit:"), std::string::npos) << listed;
    EXPECT_EQ(session->stopConditions.watchpoints.size(), 3u) << listed;
    bool flagSet = false;
    for (int i = 0; i < 10 && !flagSet; ++i) {
        ASSERT_EQ(run().stop, RunStop::Watchpoint);
        const MemoryAccess& access = session->runControl.watchHit->access;
        flagSet = access.space == AccessSpace::Bit && access.value == 1;
    }
    EXPECT_TRUE(flagSet);
    EXPECT_TRUE(inMain(machine().cpu.pc));
}

TEST_F(NamedStopsTest, WhatCannotBeWatchedOrBeABreakpointSaysWhy) {
    type("counter:w==05", watchpointCommand);
    EXPECT_NE(window().find("counter is 2 bytes and a TEST compares one: watch one byte, as internal:"),
              std::string::npos) << window();
    type("add", watchpointCommand);
    EXPECT_EQ(lastMessage(), "add is a function: B sets a breakpoint at it, W watches memory");
    type("main.i", watchpointCommand);
    EXPECT_EQ(lastMessage(), "main.i is held in registers, not in memory: no watchpoint can see it");
    EXPECT_TRUE(session->stopConditions.watchpoints.empty());
    // A pointer variable given to B: its address is no instruction.
    type("gpt", setBreakpointCommand);
    EXPECT_TRUE(lastMessage().starts_with("Breakpoints: gpt is a variable at internal:")) << lastMessage();
    EXPECT_TRUE(lastMessage().ends_with(", not code: W watches it")) << lastMessage();
    type("gpt#2", conditionCommand);
    EXPECT_TRUE(lastMessage().ends_with(", not code: W watches it")) << lastMessage();
    EXPECT_EQ(breakpointCount(session->breakpoints), 0u);
}

}  // namespace
}  // namespace tarno::test

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "c_program_fixture.h"
#include "shell/run_commands.h"
#include "shell/step_commands.h"
#include "shell/step_ends.h"

namespace tarno::test {
namespace {

// The walk through tests/shell/c_fixtures/walk.c, by its line numbers.
class CStepsTest : public CProgramTest {
protected:
    static void SetUpTestSuite() { walk = std::make_unique<CompiledC>("walk"); }
    static void TearDownTestSuite() { walk.reset(); }
    void SetUp() override { loadProgram(*walk); }

    // Runs from where the pc is to an address, as G does with a breakpoint there.
    void runTo(uint16_t address) {
        ASSERT_EQ(addBreakpoint(session->breakpoints, address), AddBreakpoint::Added);
        runProgram(*session, 0);
        removeBreakpoint(session->breakpoints, address);
        ASSERT_EQ(machine().cpu.pc, address);
    }
    void runToLine(uint32_t line) {
        const auto addresses = addressesOfLine(symbols(), "walk.c", line);
        ASSERT_FALSE(addresses.empty()) << line;
        runTo(addresses.front());
    }
    // Each step ends on a line; a step that would not end (the last line
    // loops on itself) must not be asked for.
    std::vector<uint32_t> linesStepped(std::size_t steps) {
        std::vector<uint32_t> lines;
        for (std::size_t i = 0; i < steps; ++i) {
            stepLineCommand(*session);
            lines.push_back(pcLine());
        }
        return lines;
    }
    // Steps single instructions up to the next call.
    void stepToCall() {
        for (int i = 0; i < 100 && !callAtPc(machine()); ++i) stepCommand(*session);
        ASSERT_TRUE(callAtPc(machine()));
    }
    static std::unique_ptr<CompiledC> walk;
};
std::unique_ptr<CompiledC> CStepsTest::walk;

TEST_F(CStepsTest, StepByLineVisitsTheLinesAReaderExpects) {
    struct Walk {
        const char* from;
        uint16_t start;
        std::vector<uint32_t> lines;
    };
    const Walk walks[] = {
        // From main's entry: into square (its prologue-free entry shows its
        // body), its closing brace, the for loop's header and body twice and
        // its last test, fact three levels deep and back out brace by brace.
        {"main", addressOf("main"),
         {20, 21, 39, 40, 39, 40, 39, 41, 25, 27, 25, 27, 25, 26, 28, 28, 28, 42, 43, 44}},
        // From reset: the start-up code has no lines but the initialisers'.
        {"reset", 0x0000, {9, 10, 12, 15, 16, 38}},
    };
    for (const Walk& w : walks) {
        machine().cpu.pc = 0;
        if (w.start != 0) runTo(w.start);
        EXPECT_EQ(linesStepped(w.lines.size()), w.lines) << "from " << w.from;
    }
}

TEST_F(CStepsTest, StepOverACallRunsTheWholeRecursionAndStaysOnTheLine) {
    runToLine(41);  // total = fact(3);
    stepToCall();
    const uint8_t sp = machine().cpu.sp;
    stepOverCommand(*session);
    EXPECT_EQ(pcLine(), 41u);
    EXPECT_EQ(machine().cpu.sp, sp);
    EXPECT_EQ(machine().cpu.dptr, 6) << "fact(3) returned in DPH:DPL";
}

TEST_F(CStepsTest, StepOutLeavesOneLevelOfTheRecursionAtATime) {
    runToLine(26);  // return 1; in fact(1)
    struct Level {
        uint32_t line;
        uint16_t returned;  // fact's value in DPH:DPL
    };
    for (const Level& level : {Level{27, 1}, Level{27, 2}, Level{41, 6}}) {
        const uint8_t sp = machine().cpu.sp;
        stepOutCommand(*session);
        EXPECT_EQ(pcLine(), level.line);
        EXPECT_EQ(machine().cpu.dptr, level.returned);
        EXPECT_LT(machine().cpu.sp, sp);
    }
}

TEST_F(CStepsTest, AnInterruptRoutineIsSteppedOverOrIntoByLine) {
    runToLine(42);
    const uint16_t pc = machine().cpu.pc;
    const uint8_t counter = machine().iram[addressOf("counter")];
    vectorToInterrupt(*session, interruptSources[2]);  // timer 0, the routine's vector
    stepOverCommand(*session);
    EXPECT_EQ(machine().cpu.pc, pc) << "the whole routine ran";
    EXPECT_EQ(machine().iram[addressOf("counter")], counter + 10);

    vectorToInterrupt(*session, interruptSources[2]);
    stepLineCommand(*session);
    EXPECT_EQ(pcLine(), 32u) << "into the routine, past its prologue";
    stepLineCommand(*session);
    EXPECT_EQ(pcLine(), 33u);
    stepLineCommand(*session);
    EXPECT_EQ(machine().cpu.pc, pc) << "its RETI, then line 42 where it was entered";
}

}  // namespace
}  // namespace tarno::test

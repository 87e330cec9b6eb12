#include "shell/run_figures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "session_fixture.h"
#include "shell/run_commands.h"

namespace tarno::test {
namespace {

using namespace std::chrono_literals;

TEST(RunFigures, InstructionsCountedAsWords) {
    EXPECT_EQ(executedText(0), "0 instructions");
    EXPECT_EQ(executedText(1), "1 instruction");
    EXPECT_EQ(executedText(65535), "65535 instructions");
    EXPECT_EQ(executedText(12'345'678'901ull), "12345678901 instructions") << "runs without limit pass 32 bits";
}

TEST(RunFigures, TimeInMillisecondsUnderASecond) {
    struct Case {
        std::chrono::duration<double> elapsed;
        const char* text;
    };
    for (const Case& c : {Case{0s, "0.000 ms"}, Case{42us, "0.042 ms"}, Case{999ms, "999.000 ms"}, Case{999'999'900ns, "1.000 s"},
                          Case{1s, "1.000 s"}, Case{1250ms, "1.250 s"}, Case{3725s, "3725.000 s"}}) {
        EXPECT_EQ(elapsedText(c.elapsed), c.text) << c.elapsed.count();
    }
}

class GoFiguresTest : public SessionTest {
protected:
    void SetUp() override { start(); }
    Machine& machine() { return *session->machine; }
    std::string line(int y) { return row(y).substr(1, 78); }
    // The message window's lowest line with text on it.
    std::string lastLine() {
        for (int y = 23; y > 18; --y) {
            if (line(y) != std::string(78, ' ')) return line(y);
        }
        return {};
    }
};

// A count typed past 65535 is not wrapped into a short one: the digit that
// would pass it is not taken.
TEST_F(GoFiguresTest, ACountTooLargeForSixteenBitsLosesItsLastDigit) {
    struct Case {
        const char* typed;
        uint16_t executed;
    };
    for (const Case& c : {Case{"70000", 7000}, Case{"65536", 6553}, Case{"65535", 65535}}) {
        machine().cpu.pc = 0x0000;
        terminal.pushKeys(c.typed);
        terminal.pushKey(key::Enter);
        goCommand(*session);
        EXPECT_EQ(machine().cpu.pc, c.executed) << c.typed << ": over NOPs the PC counts the instructions";
        const std::string expected = "Executing at 0000, Stopped at " + format("%04x", c.executed) + " after " +
                                     std::to_string(c.executed) + " instructions in ";
        EXPECT_TRUE(lastLine().starts_with(expected)) << lastLine();
    }
}

// With the stop text far along its line, the figures start the next one
// rather than break across the border.
TEST_F(GoFiguresTest, FiguresThatDoNotFitTheStopLineStartTheNextOne) {
    uint16_t at = 0;
    for (int i = 0; i < 30; ++i) {
        for (uint8_t b : {uint8_t{0x75}, uint8_t{0x99}, uint8_t{'x'}}) (*machine().program)[at++] = b;  // MOV SBUF,#'x'
    }
    (*machine().program)[at] = 0xA5;
    terminal.pushKey(key::Enter);
    goCommand(*session);
    EXPECT_EQ(line(21), "Executing at 0000" + std::string(30, 'x') + ", Stopped at 005A" + std::string(14, ' '));
    EXPECT_TRUE(line(22).starts_with("after 30 instructions in ")) << line(22);
}

}  // namespace
}  // namespace tarno::test

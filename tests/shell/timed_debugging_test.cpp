// The screen's debugger in timed mode: W, H and F4 see the machine that the
// timers and interrupts make, as a G run without them does.
#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>

#include "cpu/machine_copy.h"
#include "session_fixture.h"
#include "shell/command_loop.h"
#include "shell/history_commands.h"
#include "shell/run_commands.h"
#include "shell/watch_commands.h"

namespace tarno::test {
namespace {

// Timer 0 in mode 2, reloading 06: an overflow every 250 machine cycles,
// whose routine at 000B counts in internal RAM 30 while main waits in SJMP
// $. The timer counts from cycle 11; the third overflow is entered at cycle
// 765, after 381 instructions (the batch tests give the reckoning).
class TimedDebuggingTest : public SessionTest {
protected:
    void SetUp() override {
        start({"/T"});
        ASSERT_TRUE(machine().timed.on);
        put(0x0000, {0x02, 0x01, 0x00});  // LJMP 0100
        put(0x000B, {0x05, 0x30, 0x32});  // INC 30h; RETI
        put(0x0100, {
                        0x75, 0x89, 0x02,  // MOV TMOD,#02
                        0x75, 0x8C, 0x06,  // MOV TH0,#06
                        0x75, 0x8A, 0x06,  // MOV TL0,#06
                        0x75, 0xA8, 0x82,  // MOV IE,#82 (EA, ET0)
                        0xD2, 0x8C,        // SETB TR0
                        0x80, 0xFE,        // SJMP $
                    });
    }
    Machine& machine() { return *session->machine; }
    void put(uint16_t at, std::initializer_list<uint8_t> bytes) {
        for (const uint8_t b : bytes) (*machine().program)[at++] = b;
    }
    void answer(const std::string& typed, CommandFinish (*command)(Session&)) {
        terminal.pushKeys(typed);
        terminal.pushKey(key::Enter);
        command(*session);
    }
    // G with a count: a run that ends even where the stop it is for never comes.
    void go(unsigned count) { answer(std::to_string(count), goCommand); }
    bool messagesShow(const std::string& text) {
        for (int y = 18; y < 25; ++y)
            if (row(y).find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(TimedDebuggingTest, AWatchpointStopsAtTheWriteOfTheTimerRoutine) {
    answer("internal:30:w==03", watchpointCommand);
    go(2000);
    EXPECT_EQ(machine().cpu.pc, 0x000D);
    EXPECT_EQ(machine().iram[0x30], 3);
    EXPECT_EQ(machine().timed.cycles, 766u);
    EXPECT_TRUE(messagesShow("Stopped at 000D after 382 instructions")) << row(20) << "\n" << row(21);
    EXPECT_TRUE(messagesShow("Watchpoint internal:30:w==03: 000B wrote 03 (was 02)"));
    EXPECT_TRUE(messagesShow("766 cycles, 0.831 ms simulated at 11.0592 MHz"));
}

// A condition and a count on the vector: each stops at the third interrupt.
struct ConditionCase {
    const char* name;
    const char* typed;
};
void PrintTo(const ConditionCase& c, std::ostream* os) { *os << c.typed; }

class TimedConditionTest : public TimedDebuggingTest, public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(TimedConditionTest, StopsAtTheThirdTimerInterrupt) {
    answer(GetParam().typed, conditionCommand);
    go(2000);
    EXPECT_EQ(machine().cpu.pc, 0x000B);
    EXPECT_EQ(machine().iram[0x30], 2);
    EXPECT_EQ(machine().timed.cycles, 765u);
    EXPECT_TRUE(messagesShow("Stopped at 000B after 381 instructions"));
}

INSTANTIATE_TEST_SUITE_P(Conditions, TimedConditionTest,
                         ::testing::Values(ConditionCase{"ByteHolds02", "000B:[30]==02"}, ConditionCase{"ThirdArrival", "000B#3"}),
                         [](const auto& info) { return std::string(info.param.name); });

// F4 finds the routine's INC of the third interrupt, and goes back to the
// machine the forward run had there, timers, flags and all.
TEST_F(TimedDebuggingTest, WhoWroteFindsTheTimerRoutineAndGoesBackToItsMachine) {
    go(381);
    const MachineImage beforeTheWrite = captureMachine(machine());
    ASSERT_EQ(machine().timed.cycles, 765u);
    go(69);
    ASSERT_EQ(machine().iram[0x30], 3);
    EXPECT_EQ(lastWriterAnswer(*session, MemorySpace::Internal, 0x0030), "000B wrote 0030, 69 instructions ago");
    EXPECT_TRUE(sameMachine(machine(), beforeTheWrite));
    EXPECT_EQ(session->history.now(), 381u);
}

// X with a watchpoint goes back through the timed record to its last hit.
TEST_F(TimedDebuggingTest, BackToTheWatchpointHitOfTheTimerRoutine) {
    go(450);
    answer("internal:30:w==02", watchpointCommand);
    executeCommand(*session, 'X');
    EXPECT_TRUE(messagesShow("Back at the watchpoint hit at 000D, ")) << row(22) << "\n" << row(23);
    EXPECT_EQ(machine().iram[0x30], 2);
    EXPECT_EQ(session->history.now(), 257u);
    EXPECT_EQ(machine().timed.cycles, 515u);
}

}  // namespace
}  // namespace tarno::test

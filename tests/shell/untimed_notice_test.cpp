// The screen's word on a program that started a timer or enabled an
// interrupt untimed: once for each program loaded, after the run's stop line.
#include <gtest/gtest.h>

#include <string>

#include "../io/hex_records.h"
#include "session_fixture.h"
#include "shell/load_command.h"
#include "shell/run_commands.h"

namespace tarno::test {
namespace {

const std::string notice = "Timer 0 started, interrupts enabled: time is not simulated without /Timed";

class UntimedNoticeTest : public SessionTest {
protected:
    // SETB TR0; MOV IE,#82; A5.
    void startWith(std::vector<std::string_view> switches) {
        file = writeFile("t0.hex", intelHex(0x0000, {0xD2, 0x8C, 0x75, 0xA8, 0x82, 0xA5}));
        switches.push_back(file);
        start(switches);
    }
    void go() {
        session->machine->cpu.pc = 0x0000;
        terminal.pushKey(key::Enter);
        goCommand(*session);
    }
    // The message window's last line, and the one above it.
    std::string lastLine() { return row(23).substr(1, 78); }
    std::string lineAbove() { return row(22).substr(1, 78); }
    static std::string padded(std::string text) { return text.append(78 - text.size(), ' '); }

    std::string file;
};

TEST_F(UntimedNoticeTest, SaidOnceAfterTheStopAndAgainForAProgramLoadedAgain) {
    startWith({});
    go();
    EXPECT_EQ(lineAbove().substr(0, 30), "Executing at 0000, Stopped at ") << lineAbove();
    EXPECT_EQ(lastLine(), padded(notice));
    go();
    EXPECT_EQ(lastLine().substr(0, 30), "Executing at 0000, Stopped at ") << "said twice: " << lastLine();
    EXPECT_EQ(lineAbove(), padded(notice));
    ASSERT_TRUE(loadCurrentFile(*session));
    go();
    EXPECT_EQ(lastLine(), padded(notice)) << "a program loaded again is told again";
}

TEST_F(UntimedNoticeTest, NotSaidInTimedMode) {
    startWith({"/T"});
    go();
    for (int y = 19; y <= 23; ++y) EXPECT_EQ(row(y).find("time is not simulated"), std::string::npos) << row(y);
}

}  // namespace
}  // namespace tarno::test

// What the untimed front ends say of a program that started a timer or
// enabled an interrupt, by the SFRs alone.
#include <gtest/gtest.h>

#include <string>

#include "cpu/sfr_addresses.h"
#include "cpu/untimed_notice.h"

namespace tarno {
namespace {

// The four SFR bytes are the whole input of a case. tcon has the run bits of timers 0 and 1 (10
// and 40), t2con the run bit of timer 2 (04) beside RCLK and TCLK (20 and 10), ie EA (80) over the
// source enables, and scon the serial mode in its top two bits.
struct NoticeCase {
    const char* name;
    uint8_t tcon, t2con, ie, scon;
    std::string said;  // before ": time is not simulated without /Timed"; empty: nothing
};

void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.name; }

class UntimedNotice : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(UntimedNotice, NamesWhatWouldNeedTime) {
    const NoticeCase& c = GetParam();
    Machine m;
    m.sfr.at(sfr::TCON) = c.tcon;
    m.sfr.at(sfr::T2CON) = c.t2con;
    m.sfr.at(sfr::IE) = c.ie;
    m.sfr.at(sfr::SCON) = c.scon;
    // Taken before either flag below is set, since each of them silences the notice whatever the
    // SFRs hold.
    const std::string text = untimedNotice(m, "/Timed");
    EXPECT_EQ(text, c.said.empty() ? "" : c.said + ": time is not simulated without /Timed");
    // The message window's line holds 78 characters.
    EXPECT_LE(text.size(), 78u);
    // Timed mode and the target's own timers keep the time.
    m.timed.on = true;
    EXPECT_EQ(untimedNotice(m, "/Timed"), "");
    // Cleared again so that the last expectation rests on hardwareEmulation alone.
    m.timed.on = false;
    m.hardwareEmulation = true;
    EXPECT_EQ(untimedNotice(m, "/Timed"), "");
}

// Timer 1 goes unnamed while it clocks a serial port in mode 1 or 3 (scon 50 or D0), even if timer
// 2 clocks one half: t2con 20 leaves the transmitter to timer 1, 30 takes both. AF and FB set
// every bit but the run bits. TheLongest has 39 characters before the 38 of the ending, 77 in all,
// one below the limit.
INSTANTIATE_TEST_SUITE_P(
    Sfrs, UntimedNotice,
    ::testing::Values(
        NoticeCase{"NothingStarted", 0x00, 0x00, 0x00, 0x00, ""},
        NoticeCase{"FlagsAndModesAreNoStart", 0xAF, 0xFB, 0x00, 0x00, ""},
        NoticeCase{"Timer0", 0x10, 0x00, 0x00, 0x00, "Timer 0 started"},
        NoticeCase{"Timer1ForADelay", 0x40, 0x00, 0x00, 0x00, "Timer 1 started"},
        NoticeCase{"Timer1AsTheBaudClockInMode1", 0x40, 0x00, 0x00, 0x50, ""},
        NoticeCase{"Timer1AsTheBaudClockInMode3", 0x40, 0x00, 0x00, 0xD0, ""},
        NoticeCase{"Timer1InMode2OfTheFixedRate", 0x40, 0x00, 0x00, 0x90, "Timer 1 started"},
        NoticeCase{"Timer1ClocksTheHalfTimer2DoesNot", 0x40, 0x20, 0x00, 0x50, ""},
        NoticeCase{"Timer1NotTheClockWhenTimer2ClocksBoth", 0x40, 0x30, 0x00, 0x50, "Timer 1 started"},
        NoticeCase{"Timer2", 0x00, 0x04, 0x00, 0x00, "Timer 2 started"},
        NoticeCase{"Timer2AsTheBaudClock", 0x00, 0x34, 0x00, 0x50, ""},
        NoticeCase{"Timer2WithRclkWhileTheSerialPortHasAFixedRate", 0x00, 0x24, 0x00, 0x10, "Timer 2 started"},
        NoticeCase{"TwoTimers", 0x50, 0x00, 0x00, 0x00, "Timers 0, 1 started"},
        NoticeCase{"ThreeTimers", 0x50, 0x04, 0x00, 0x00, "Timers 0-2 started"},
        NoticeCase{"InterruptEnabled", 0x00, 0x00, 0x82, 0x00, "Interrupts enabled"},
        NoticeCase{"EaWithoutASource", 0x00, 0x00, 0x80, 0x00, ""},
        NoticeCase{"ASourceWithoutEa", 0x00, 0x00, 0x3F, 0x00, ""},
        NoticeCase{"TimerAndInterrupts", 0x10, 0x00, 0x92, 0x50, "Timer 0 started, interrupts enabled"},
        NoticeCase{"TheLongest", 0x10, 0x04, 0xBF, 0x00, "Timers 0, 2 started, interrupts enabled"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarno

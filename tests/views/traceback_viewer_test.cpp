/*
 * Checks the ring buffer of executed addresses and the ways a viewer moves through it. Positions
 * count backwards in time: 0 is the slot at next, 1 the last executed address, and 4095 the
 * oldest. The tests build a trace with a helper, put the current PC at position 0 where they need
 * it, and then read, step or search by position.
 */
#include "views/traceback_viewer.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace tarno::test {
namespace {

// A trace as the instruction cycle leaves it after executing the addresses in order.
TraceBuffer traceOf(std::initializer_list<uint16_t> executed, uint16_t startNext = 0) {
    // Slots that are not filled below must read as 0000, which later tests rely on.
    TraceBuffer trace;
    trace.next = startNext;
    for (uint16_t pc : executed) {
        trace.entries[trace.next] = pc;
        // The index always names the slot to be written next, so it wraps from 4095 to 0.
        trace.next = static_cast<uint16_t>((trace.next + 1) % TraceBuffer::size);
    }
    return trace;
}

struct MoveCase {
    std::string name;
    TracePosition from;
    KeyCode key;
    TracePosition to;
};

// GoogleTest finds this by its name and prints the case name on failure instead of the raw bytes
// of the struct.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class MoveTracePosition : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveTracePosition, StaysWithinTheHistory) {
    EXPECT_EQ(moveTracePosition(GetParam().from, GetParam().key), GetParam().to);
}

// Up and PgUp go into the past and stop at 4095, Down and PgDn go towards now and stop at 0. A
// page is 50 positions: 4044 goes to 4094, while 30 would go below zero and gives 0. The case
// names become test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Traceback, MoveTracePosition,
    ::testing::Values(MoveCase{"UpFromZero", 0, key::Up, 1}, MoveCase{"UpAtTheOldest", 4095, key::Up, 4095},
                      MoveCase{"DownAtZero", 0, key::Down, 0}, MoveCase{"DownFromFive", 5, key::Down, 4},
                      MoveCase{"PgUpAt4000", 4000, key::PgUp, 4050}, MoveCase{"PgUpAt4044", 4044, key::PgUp, 4094},
                      MoveCase{"PgUpAt4045", 4045, key::PgUp, 4095}, MoveCase{"PgDnAt30", 30, key::PgDn, 0},
                      MoveCase{"PgDnAt50", 50, key::PgDn, 0}, MoveCase{"PgDnAt51", 51, key::PgDn, 1},
                      MoveCase{"HomeGoesToTheOldest", 7, key::Home, 4095}, MoveCase{"EndGoesToNow", 900, key::End, 0},
                      MoveCase{"OtherKeysKeepIt", 12, 'x', 12}, MoveCase{"EnterKeepsIt", 12, key::Enter, 12}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return info.param.name; });

TEST(Traceback, PositionsCountBackFromTheNextSlotAcrossTheWrap) {
    const TraceBuffer trace = traceOf({0x0100, 0x0102, 0x0200}, 4094);  // fills 4094, 4095, 0
    EXPECT_EQ(trace.next, 1);
    // With next at 1, position p is slot (1 - p) modulo 4096: position 1 is slot 0, position 2
    // slot 4095 and position 3 slot 4094.
    EXPECT_EQ(tracedAddress(trace, 1), 0x0200);
    EXPECT_EQ(tracedAddress(trace, 2), 0x0102);
    EXPECT_EQ(tracedAddress(trace, 3), 0x0100);
    EXPECT_EQ(tracedAddress(trace, 4), 0x0000) << "a slot never written";
    EXPECT_EQ(tracedAddress(trace, 4095), trace.entries[2]);
}

TEST(Traceback, TheCurrentPcStandsAtPositionZeroWithoutMovingNext) {
    TraceBuffer trace = traceOf({0x0100, 0x0102});
    recordCurrentPc(trace, 0x0104);
    // The PC went into slot 2 but next still points there, so the next recorded instruction takes
    // the same slot.
    EXPECT_EQ(trace.next, 2);
    EXPECT_EQ(tracedAddress(trace, 0), 0x0104);
    EXPECT_EQ(tracedAddress(trace, 1), 0x0102);
}

TEST(Traceback, SearchesSkipTheCurrentPositionAndStopAtTheEnds) {
    // A loop 0010, 0012, 0014 executed three times, then 0016 current.
    TraceBuffer trace = traceOf({0x0010, 0x0012, 0x0014, 0x0010, 0x0012, 0x0014, 0x0010, 0x0012, 0x0014});
    // Nine addresses fill slots 0 to 8 and the PC takes slot 9, so 0012 stands at positions 2, 5
    // and 8.
    recordCurrentPc(trace, 0x0016);
    // Position 2 is the latest 0012; one iteration earlier is position 5.
    EXPECT_EQ(searchTraceBackward(trace, 2, 0x0012), TracePosition{5});
    EXPECT_EQ(searchTraceBackward(trace, 5, 0x0012), TracePosition{8});
    EXPECT_EQ(searchTraceBackward(trace, 8, 0x0012), std::nullopt);
    EXPECT_EQ(searchTraceForward(trace, 8, 0x0012), TracePosition{5});
    EXPECT_EQ(searchTraceForward(trace, 2, 0x0012), std::nullopt);
    EXPECT_EQ(searchTraceForward(trace, 3, 0x0016), TracePosition{0});
    EXPECT_EQ(searchTraceBackward(trace, 0, 0x1234), std::nullopt);
    // Unwritten slots hold 0000, so the far past answers a search for it.
    EXPECT_EQ(searchTraceBackward(trace, 0, 0x0000), TracePosition{10});
    // Position 4095 holds 0000 itself, but the start is skipped and the search does not wrap round
    // to newer slots.
    EXPECT_EQ(searchTraceBackward(trace, 4095, 0x0000), std::nullopt);
    EXPECT_EQ(searchTraceForward(trace, 0, 0x0016), std::nullopt);
}

}  // namespace
}  // namespace tarno::test

/*
 * Exercises the breakpoint table through its calls and through the raw array behind them.
 * Breakpoints stand packed from slot 0 in the order they were added, and a zero address ends the
 * list. Adding, removing and clearing must keep that form, because a run is given just the part
 * before the mark. Many checks compare the whole array, so a stray value behind the mark shows as
 * well.
 */
#include "cpu/breakpoint_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarno::test {
namespace {

// Copies all eleven entries, the ten slots and the one kept for the end mark.
std::vector<uint16_t> slots(const BreakpointTable& table) {
    return {table.addresses.begin(), table.addresses.end()};
}

// Takes distinct, nonzero addresses, at most ten; anything else is not answered with Added and
// fails here. EXPECT is used because gtest's fatal ASSERT macros need a function returning void.
BreakpointTable tableOf(std::initializer_list<uint16_t> addresses) {
    BreakpointTable table;
    for (uint16_t a : addresses) EXPECT_EQ(addBreakpoint(table, a), AddBreakpoint::Added) << a;
    return table;
}

BreakpointTable fullTable() {
    return tableOf({0x0100, 0x0200, 0x0300, 0x0400, 0x0500, 0x0600, 0x0700, 0x0800, 0x0900, 0x0A00});
}

TEST(BreakpointTable, RemovingFromTheMiddleKeepsTheOrderAndTheEndMark) {
    BreakpointTable table = tableOf({0x0100, 0x0200, 0x0300});
    // 0300 must move down into slot 1: a zero left there would be the end mark and hide it.
    EXPECT_TRUE(removeBreakpoint(table, 0x0200));
    EXPECT_EQ(slots(table), (std::vector<uint16_t>{0x0100, 0x0300, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(breakpointCount(table), 2u);
    EXPECT_TRUE(isBreakpoint(table, 0x0300));
    EXPECT_FALSE(isBreakpoint(table, 0x0200));
}

TEST(BreakpointTable, AnEleventhIsRefusedAndChangesNothing) {
    BreakpointTable table = fullTable();
    const auto before = slots(table);
    EXPECT_EQ(addBreakpoint(table, 0x1234), AddBreakpoint::Full);
    EXPECT_EQ(slots(table), before);
    // This entry lies behind the last slot; an eleventh address written there would leave the full
    // table without its end.
    EXPECT_EQ(table.addresses[BreakpointTable::slots], BreakpointTable::endMark);
    EXPECT_EQ(breakpointCount(table), 10u);
}

TEST(BreakpointTable, RemovingSlotZeroOfAFullTableShiftsTheRestDownAndMakesRoom) {
    BreakpointTable table = fullTable();
    EXPECT_TRUE(removeBreakpoint(table, 0x0100));
    EXPECT_EQ(slots(table),
              (std::vector<uint16_t>{0x0200, 0x0300, 0x0400, 0x0500, 0x0600, 0x0700, 0x0800, 0x0900, 0x0A00, 0, 0}));
    EXPECT_EQ(addBreakpoint(table, 0x1234), AddBreakpoint::Added);
    // Nine addresses remain in slots 0 to 8, so the new one takes slot 9 and entry 10 stays the
    // mark.
    EXPECT_EQ(table.addresses[9], 0x1234);
    EXPECT_EQ(table.addresses[10], 0x0000);
}

TEST(BreakpointTable, AnAddressIsHeldOnce) {
    BreakpointTable table = tableOf({0x0123});
    EXPECT_EQ(addBreakpoint(table, 0x0123), AddBreakpoint::AlreadySet);
    EXPECT_EQ(breakpointCount(table), 1u);
}

TEST(BreakpointTable, ZeroIsTheEndMarkNeverABreakpoint) {
    BreakpointTable empty;
    // The answer for zero is AlreadySet even in an empty table, so that answer alone does not
    // prove that a breakpoint is held.
    EXPECT_EQ(addBreakpoint(empty, 0x0000), AddBreakpoint::AlreadySet);
    EXPECT_EQ(breakpointCount(empty), 0u);
    EXPECT_FALSE(isBreakpoint(empty, 0x0000));

    BreakpointTable some = tableOf({0x0100, 0x0200});
    EXPECT_EQ(addBreakpoint(some, 0x0000), AddBreakpoint::AlreadySet);
    EXPECT_FALSE(isBreakpoint(some, 0x0000));
    EXPECT_FALSE(removeBreakpoint(some, 0x0000));
    EXPECT_EQ(slots(some), (std::vector<uint16_t>{0x0100, 0x0200, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // What a run is given to stop at holds the breakpoints and not the mark.
    for (const BreakpointTable& t : {empty, some, fullTable()}) {
        for (uint16_t a : activeBreakpoints(t)) EXPECT_NE(a, 0x0000);
        EXPECT_EQ(activeBreakpoints(t).size(), breakpointCount(t));
    }
    EXPECT_EQ(activeBreakpoints(fullTable()).back(), 0x0A00);
}

TEST(BreakpointTable, RemovingAnAddressNotHeldChangesNothing) {
    BreakpointTable table = tableOf({0x0100});
    EXPECT_FALSE(removeBreakpoint(table, 0x0101));
    EXPECT_EQ(slots(table), (std::vector<uint16_t>{0x0100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(BreakpointTable, ClearingEmptiesEverySlot) {
    BreakpointTable table = fullTable();
    clearBreakpoints(table);
    // The parentheses matter: they give eleven zeros, where braces would give the two elements 11
    // and 0.
    EXPECT_EQ(slots(table), std::vector<uint16_t>(11, 0));
    EXPECT_FALSE(isBreakpoint(table, 0x0100));
}

TEST(BreakpointTable, RunsSeeOnlyTheAddressesBeforeTheEndMark) {
    BreakpointTable table;
    clearBreakpoints(table);
    EXPECT_TRUE(activeBreakpoints(table).empty()) << "the end mark reached the run as a breakpoint at 0000";
    EXPECT_FALSE(isBreakpoint(table, 0x0000));

    table.addresses[0] = 0x0100;
    table.addresses[1] = 0x0200;
    const auto active = activeBreakpoints(table);
    EXPECT_EQ(std::vector<uint16_t>(active.begin(), active.end()), (std::vector<uint16_t>{0x0100, 0x0200}));
    EXPECT_TRUE(isBreakpoint(table, 0x0200));
    EXPECT_FALSE(isBreakpoint(table, 0x0000));
    EXPECT_FALSE(isBreakpoint(table, 0x0300));
}

TEST(BreakpointTable, AFullTableStillEndsAtItsMark) {
    BreakpointTable table;
    for (std::size_t i = 0; i < BreakpointTable::slots; ++i) table.addresses[i] = static_cast<uint16_t>(0x10 + i);
    EXPECT_EQ(activeBreakpoints(table).size(), BreakpointTable::slots);
    // 0019 is 0x10 + 9, the last slot, so the search has to cover all ten.
    EXPECT_TRUE(isBreakpoint(table, 0x0019));
    EXPECT_FALSE(isBreakpoint(table, 0x0000));
}

}  // namespace
}  // namespace tarno::test

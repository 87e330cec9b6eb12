/*
 * Tests adding, removing, looking up and clearing breakpoints in a table with ten slots. Held
 * addresses keep the order in which they were added, and a removal closes the gap it leaves. An
 * unused slot holds 0000, yet 0000 is also a valid breakpoint, so a slot's value alone cannot tell
 * whether it is in use; several tests turn on that difference.
 */
#include "cpu/breakpoint_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarno::test {
namespace {

// The breakpoints held, in their order.
std::vector<uint16_t> slots(const BreakpointTable& table) {
    // The copy lets a test keep the list from before a change and compare whole lists with ==.
    const auto held = activeBreakpoints(table);
    return {held.begin(), held.end()};
}

BreakpointTable tableOf(std::initializer_list<uint16_t> addresses) {
    // Addresses go in as given, so their order is the slot order expected later. A repeated
    // address or an eleventh one fails the expectation here, but the table is still returned.
    BreakpointTable table;
    for (uint16_t a : addresses) EXPECT_EQ(addBreakpoint(table, a), AddBreakpoint::Added) << a;
    return table;
}

BreakpointTable fullTable() {
    // Fills every slot with distinct addresses and leaves 0000 out, so tests can use 0000 as an
    // address not held.
    return tableOf({0x0100, 0x0200, 0x0300, 0x0400, 0x0500, 0x0600, 0x0700, 0x0800, 0x0900, 0x0A00});
}

TEST(BreakpointTable, RemovingFromTheMiddleKeepsTheOrder) {
    BreakpointTable table = tableOf({0x0100, 0x0200, 0x0300});
    EXPECT_TRUE(removeBreakpoint(table, 0x0200));
    EXPECT_EQ(slots(table), (std::vector<uint16_t>{0x0100, 0x0300}));
    EXPECT_EQ(breakpointCount(table), 2u);
    EXPECT_TRUE(isBreakpoint(table, 0x0300));
    EXPECT_FALSE(isBreakpoint(table, 0x0200));
}

TEST(BreakpointTable, AnEleventhIsRefusedAndChangesNothing) {
    BreakpointTable table = fullTable();
    const auto before = slots(table);
    EXPECT_EQ(addBreakpoint(table, 0x1234), AddBreakpoint::Full);
    EXPECT_EQ(addBreakpoint(table, 0x0000), AddBreakpoint::Full);
    EXPECT_EQ(slots(table), before);
    EXPECT_EQ(breakpointCount(table), 10u);
}

TEST(BreakpointTable, RemovingSlotZeroOfAFullTableShiftsTheRestDownAndMakesRoom) {
    BreakpointTable table = fullTable();
    EXPECT_TRUE(removeBreakpoint(table, 0x0100));
    EXPECT_EQ(slots(table), (std::vector<uint16_t>{0x0200, 0x0300, 0x0400, 0x0500, 0x0600, 0x0700, 0x0800, 0x0900, 0x0A00}));
    EXPECT_EQ(addBreakpoint(table, 0x1234), AddBreakpoint::Added);
    // Nine addresses moved down to slots 0 to 8, so the new one must land in slot 9, not in slot 0
    // where the removed one stood.
    EXPECT_EQ(table.addresses[9], 0x1234);
}

TEST(BreakpointTable, AnAddressIsHeldOnce) {
    BreakpointTable table = tableOf({0x0123});
    EXPECT_EQ(addBreakpoint(table, 0x0123), AddBreakpoint::AlreadySet);
    EXPECT_EQ(breakpointCount(table), 1u);
}

// The reset vector is where a program starts and where a jump to 0 restarts it.
TEST(BreakpointTable, ZeroIsABreakpointLikeAnyOther) {
    BreakpointTable empty;
    EXPECT_FALSE(isBreakpoint(empty, 0x0000)) << "an empty table holds no breakpoint at 0000";
    EXPECT_TRUE(activeBreakpoints(empty).empty());
    EXPECT_FALSE(removeBreakpoint(empty, 0x0000));

    // With 0000 in the middle, a scan that took the first zero for the end of the list would lose
    // 0200.
    BreakpointTable table = tableOf({0x0100, 0x0000, 0x0200});
    EXPECT_EQ(slots(table), (std::vector<uint16_t>{0x0100, 0x0000, 0x0200}));
    EXPECT_TRUE(isBreakpoint(table, 0x0000));
    EXPECT_EQ(addBreakpoint(table, 0x0000), AddBreakpoint::AlreadySet);
    EXPECT_TRUE(removeBreakpoint(table, 0x0000));
    EXPECT_EQ(slots(table), (std::vector<uint16_t>{0x0100, 0x0200}));
    EXPECT_FALSE(isBreakpoint(table, 0x0000));
    EXPECT_FALSE(removeBreakpoint(table, 0x0000));

    // Held alone, 0000 leaves the same addresses in the slots as an empty table has; the count has
    // to tell the two apart.
    BreakpointTable first = tableOf({0x0000});
    EXPECT_EQ(slots(first), (std::vector<uint16_t>{0x0000}));
    EXPECT_TRUE(removeBreakpoint(first, 0x0000));
    EXPECT_EQ(breakpointCount(first), 0u);
}

TEST(BreakpointTable, RemovingAnAddressNotHeldChangesNothing) {
    BreakpointTable table = tableOf({0x0100});
    EXPECT_FALSE(removeBreakpoint(table, 0x0101));
    EXPECT_FALSE(removeBreakpoint(table, 0x0000)) << "an unused slot holds 0000 and is no breakpoint";
    EXPECT_EQ(slots(table), (std::vector<uint16_t>{0x0100}));
}

TEST(BreakpointTable, ClearingEmptiesEverySlot) {
    BreakpointTable table = fullTable();
    clearBreakpoints(table);
    EXPECT_TRUE(slots(table).empty());
    EXPECT_FALSE(isBreakpoint(table, 0x0100));
    EXPECT_FALSE(isBreakpoint(table, 0x0000));
    // 0300 was in the full table, so Added rather than AlreadySet shows that clearing left no
    // trace of it.
    EXPECT_EQ(addBreakpoint(table, 0x0300), AddBreakpoint::Added);
    EXPECT_EQ(slots(table), (std::vector<uint16_t>{0x0300}));
}

TEST(BreakpointTable, RunsSeeTheBreakpointsHeldAndNoOther) {
    BreakpointTable table;
    clearBreakpoints(table);
    EXPECT_TRUE(activeBreakpoints(table).empty()) << "a free slot reached the run as a breakpoint at 0000";
    BreakpointTable full = fullTable();
    EXPECT_EQ(activeBreakpoints(full).size(), BreakpointTable::slots);
    EXPECT_EQ(activeBreakpoints(full).back(), 0x0A00);
    EXPECT_FALSE(isBreakpoint(full, 0x0000));
}

}  // namespace
}  // namespace tarno::test

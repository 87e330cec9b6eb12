#include "cpu/breakpoint_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarno::test {
namespace {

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
    EXPECT_TRUE(isBreakpoint(table, 0x0019));
    EXPECT_FALSE(isBreakpoint(table, 0x0000));
}

}  // namespace
}  // namespace tarno::test

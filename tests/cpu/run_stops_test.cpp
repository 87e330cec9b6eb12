// The stop table and the one order of the tests after an instruction.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cpu/run_stops.h"

namespace tarno::test {
namespace {

struct OrderCase {
    const char* name;
    AfterInstruction after;
    bool stops;
    RunStop stop;
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class StopOrder : public ::testing::TestWithParam<OrderCase> {};

// The count wins over a watchpoint, a watchpoint over a breakpoint, a
// breakpoint over the jump to itself.
TEST_P(StopOrder, CountThenBreakpointThenSelfLoop) {
    const OrderCase& c = GetParam();
    RunStop stop = RunStop::UserStop;
    EXPECT_EQ(stopAfterInstruction(c.after, stop), c.stops);
    EXPECT_EQ(stop, c.stop);
}

INSTANTIATE_TEST_SUITE_P(
    AfterAnInstruction, StopOrder,
    ::testing::Values(OrderCase{"Nothing", {false, false, false}, false, RunStop::UserStop},
                      OrderCase{"CountAlone", {true, false, false}, true, RunStop::Count},
                      OrderCase{"BreakpointAlone", {false, true, false}, true, RunStop::Breakpoint},
                      OrderCase{"SelfLoopAlone", {false, false, true}, true, RunStop::SelfLoop},
                      OrderCase{"CountAndBreakpoint", {true, true, false}, true, RunStop::Count},
                      OrderCase{"CountAndSelfLoop", {true, false, true}, true, RunStop::Count},
                      OrderCase{"BreakpointAndSelfLoop", {false, true, true}, true, RunStop::Breakpoint},
                      OrderCase{"All", {true, true, true}, true, RunStop::Count},
                      OrderCase{"WatchpointAlone", {false, false, false, true}, true, RunStop::Watchpoint},
                      OrderCase{"CountAndWatchpoint", {true, false, false, true}, true, RunStop::Count},
                      OrderCase{"WatchpointAndBreakpoint", {false, true, false, true}, true, RunStop::Watchpoint},
                      OrderCase{"WatchpointAndSelfLoop", {false, false, true, true}, true, RunStop::Watchpoint},
                      OrderCase{"AllFour", {true, true, true, true}, true, RunStop::Count}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

// The README's list of batch stop reasons: the names of its items, in order,
// as "- `name`: ..." lines after the line that introduces them.
std::vector<std::string> readmeStopNames(const std::filesystem::path& readme) {
    std::ifstream in(readme);
    std::vector<std::string> names;
    std::string line;
    bool inList = false;
    while (std::getline(in, line)) {
        if (!inList) {
            inList = line.find("The stop reasons, as the report names them:") != std::string::npos;
            continue;
        }
        if (line.empty() && !names.empty()) break;
        if (line.starts_with("- `")) {
            const auto end = line.find('`', 3);
            if (end != std::string::npos) names.push_back(line.substr(3, end - 3));
        }
    }
    return names;
}

TEST(RunStops, TheReadmeListsEveryBatchStopInTheTablesOrder) {
    std::vector<std::string> expected;
    for (const RunStopFacts& row : runStops) {
        if (!row.batchName.empty()) expected.emplace_back(row.batchName);
    }
    EXPECT_EQ(readmeStopNames(std::filesystem::path(TARNO_SOURCE_DIR) / "README.md"), expected);
}

// Batch mode names every stop but UserStop, which it always names by its
// cause; the names are distinct, since scripts tell the stops apart by them.
TEST(RunStops, EveryStopButTheKeyRequestHasABatchNameOfItsOwn) {
    for (const RunStopFacts& row : runStops) {
        EXPECT_EQ(row.batchName.empty(), row.stop == RunStop::UserStop) << row.endsTheRun;
        for (const RunStopFacts& other : runStops) {
            if (&other != &row && !row.batchName.empty()) {
                EXPECT_NE(row.batchName, other.batchName);
            }
        }
    }
}

}  // namespace
}  // namespace tarno::test

// The two-file program in every memory model loads with its symbols: the
// ground the value and module tests of that program stand on.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "c_program_fixture.h"

namespace tarno::test {
namespace {

struct Build {
    const char* name;
    const char* flags;
};

// The case's name in the list of tests, not its bytes.
void PrintTo(const Build& build, std::ostream* out) { *out << build.name; }

constexpr Build builds[] = {
    {"Small", ""},
    {"Medium", "--model-medium"},
    {"Large", "--model-large"},
    {"StackAuto", "--stack-auto"},
};

// One compile per build for the whole binary.
const CompiledC& twoFiles(const Build& build) {
    static std::map<std::string, std::unique_ptr<CompiledC>> compiled;
    auto& slot = compiled[build.name];
    if (!slot) slot = std::make_unique<CompiledC>("two_files", std::vector<std::string>{"main.c", "util.c"}, build.flags);
    return *slot;
}

class TwoFilesTest : public CProgramTest, public ::testing::WithParamInterface<Build> {};

TEST_P(TwoFilesTest, LoadsWithTheFunctionsOfBothFiles) {
    loadProgram(twoFiles(GetParam()));
    EXPECT_NE(addressOf("main"), 0);
    EXPECT_NE(addressOf("bump"), 0);
    EXPECT_NE(addressOf("sum_to"), 0);
}

INSTANTIATE_TEST_SUITE_P(Builds, TwoFilesTest, ::testing::ValuesIn(builds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarno::test

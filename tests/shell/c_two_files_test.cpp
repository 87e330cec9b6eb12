// The two-file program in every memory model loads with its symbols: the
// ground the value and module tests of that program stand on.
#include <gtest/gtest.h>

#include <string>

#include "two_files_fixture.h"

namespace tarno::test {
namespace {

class TwoFilesTest : public CProgramTest, public ::testing::WithParamInterface<TwoFilesBuild> {};

TEST_P(TwoFilesTest, LoadsWithTheFunctionsOfBothFiles) {
    loadProgram(twoFiles(GetParam()));
    EXPECT_NE(addressOf("main"), 0);
    EXPECT_NE(addressOf("bump"), 0);
    EXPECT_NE(addressOf("sum_to"), 0);
}

INSTANTIATE_TEST_SUITE_P(Builds, TwoFilesTest, ::testing::ValuesIn(twoFilesBuilds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarno::test

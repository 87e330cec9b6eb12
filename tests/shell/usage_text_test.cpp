// The text of --help (batch mode's usage lines, which also come with its
// errors, are part of it), as a user reads it on an 80-column terminal.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

#include "batch/batch_options.h"
#include "shell/options.h"

namespace tarno {
namespace {

TEST(UsageText, EveryLineFitsEightyColumns) {
    std::istringstream text(usageText(batchUsage));
    for (std::string line; std::getline(text, line);) {
        // Plain ASCII, so that its length is its width on the terminal.
        for (const char c : line) ASSERT_TRUE(c >= ' ' && c <= '~') << "not plain ASCII: " << line;
        EXPECT_LE(line.size(), 80u) << line.size() << " columns: " << line;
    }
}

TEST(UsageText, TheScreensUsageLineNamesEverySwitchTheScreenTakes) {
    const std::string text = usageText(batchUsage);
    const std::string usageLine = text.substr(0, text.find('\n'));
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string shortest{'/', letter};
        if (!startupSwitch(shortest)) continue;
        EXPECT_TRUE(std::regex_search(usageLine, std::regex(shortest + "[a-z]+")))
            << "/" << letter << "... is a switch but not on the usage line: " << usageLine;
    }
}

}  // namespace
}  // namespace tarno

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "io/hex_loader.h"
#include "support/case_names.h"
#include "support/scratch_directory.h"

namespace tarno::test {
namespace {

// The bytes a HEX file puts into program memory, and the PC it sets.
struct LoadedImage {
    std::unique_ptr<MemoryBlock> memory = std::make_unique<MemoryBlock>();
    uint16_t pc = 0x0000;
    LoadResult result{};
};

LoadedImage load(const std::string& file) {
    LoadedImage image;
    image.memory->fill(0x00);
    image.result = loadProgramFile(file, *image.memory, image.pc, [](std::string_view) {});
    return image;
}

// Every example's source, by its name without the extension.
std::vector<std::string> exampleNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(TARNO_SOURCE_DIR) + "/examples")) {
        if (entry.path().extension() == ".asm") names.push_back(entry.path().stem().string());
    }
    std::ranges::sort(names);
    return names;
}

class ExamplePrograms : public ::testing::TestWithParam<std::string> {};

// The HEX file that ships beside each example is what its source assembles
// to, so that running needs no assembler and the two never drift apart.
TEST_P(ExamplePrograms, CommittedHexIsWhatTheSourceAssemblesTo) {
    if (std::system("command -v sdas8051 >/dev/null 2>&1") != 0) GTEST_SKIP() << "sdas8051 is not installed";
    const std::string examples = std::string(TARNO_SOURCE_DIR) + "/examples/";
    const std::string& name = GetParam();
    const ScratchDirectory scratch("example");
    const std::string assembled = (scratch / (name + ".hex")).string();
    const std::string command = std::string(TARNO_SOURCE_DIR) + "/scripts/assemble.sh " + examples + name +
                                ".asm " + assembled + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const LoadedImage committed = load(examples + name + ".hex");
    const LoadedImage fresh = load(assembled);
    ASSERT_TRUE(committed.result.outcome == LoadOutcome::Loaded) << loadOutcomeText(committed.result);
    ASSERT_TRUE(fresh.result.outcome == LoadOutcome::Loaded) << loadOutcomeText(fresh.result);
    EXPECT_EQ(committed.result.count, fresh.result.count);
    EXPECT_EQ(committed.pc, fresh.pc);
    for (uint32_t a = 0; a < 0x10000; ++a) {
        ASSERT_EQ((*committed.memory)[a], (*fresh.memory)[a]) << "program byte " << std::hex << a;
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, ExamplePrograms, ::testing::ValuesIn(exampleNames()),
                         [](const auto& info) { return caseName(info.param); });

}  // namespace
}  // namespace tarno::test

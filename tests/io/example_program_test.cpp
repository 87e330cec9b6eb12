#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "io/hex_loader.h"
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

// The HEX file that ships with the example is what its source assembles to,
// so the two can never drift apart.
TEST(ExampleProgram, CommittedHexIsWhatTheSourceAssemblesTo) {
    if (std::system("command -v sdas8051 >/dev/null 2>&1") != 0) GTEST_SKIP() << "sdas8051 is not installed";
    const std::string examples = std::string(TARNO_SOURCE_DIR) + "/examples";
    const ScratchDirectory scratch("example");
    const std::string assembled = (scratch / "hello.hex").string();
    const std::string command = std::string(TARNO_SOURCE_DIR) + "/scripts/assemble.sh " + examples + "/hello.asm " +
                                assembled + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const LoadedImage committed = load(examples + "/hello.hex");
    const LoadedImage fresh = load(assembled);
    ASSERT_TRUE(committed.result.outcome == LoadOutcome::Loaded) << loadOutcomeText(committed.result);
    ASSERT_TRUE(fresh.result.outcome == LoadOutcome::Loaded) << loadOutcomeText(fresh.result);
    EXPECT_EQ(committed.result.count, fresh.result.count);
    EXPECT_EQ(committed.pc, fresh.pc);
    for (uint32_t a = 0; a < 0x10000; ++a) {
        ASSERT_EQ((*committed.memory)[a], (*fresh.memory)[a]) << "program byte " << std::hex << a;
    }
}

}  // namespace
}  // namespace tarno::test

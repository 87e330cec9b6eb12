// Arbitrary program-file contents through the loader: whatever the bytes,
// loading must neither crash nor read or write out of bounds, must report,
// and a successful load that counts no byte must have stored none.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "io/hex_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    auto memory = std::make_unique<tarno::MemoryBlock>();
    memory->fill(0x00);
    uint16_t pc = 0x1234;
    std::size_t reported = 0;
    const tarno::LoadResult result =
        tarno::loadProgramText("fuzz.hex", std::string_view(reinterpret_cast<const char*>(data), size), *memory, pc,
                               [&](std::string_view text) { reported += text.size(); });
    if (reported == 0) __builtin_trap();  // every load reports at least the name line
    const bool storedNothing = result.outcome == tarno::LoadOutcome::Loaded && result.count == 0;
    if (storedNothing) {
        bool anyByte = false;
        for (uint8_t b : *memory) anyByte |= b != 0;
        if (anyByte) __builtin_trap();
    }
    (void)tarno::loadOutcomeText(result);
    return 0;
}

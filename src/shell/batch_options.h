#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarno {

enum class DumpSpace { Internal, Data, Program };

// One --dump SPACE:ADDR:LEN, within its space; the key is the argument exactly as typed.
struct DumpRequest {
    std::string key;
    DumpSpace space;
    uint16_t address;
    uint32_t length;  // the dump ends within its space
};

struct BatchOptions {
    std::string fileName;
    bool overlapped = false;
    uint64_t maxInstructions = 0;  // 0: no limit
    std::vector<uint16_t> breakpoints;
    std::vector<DumpRequest> dumps;
    bool json = false;
};

struct BatchParse {
    std::optional<BatchOptions> options;
    std::string error;  // why the arguments cannot be used, when options is empty
};

// The arguments after the program name; "--batch" itself may stand anywhere
// among them.
BatchParse parseBatchOptions(std::span<const std::string_view> args);

inline constexpr std::string_view batchUsage =
    "usage: tarno --batch FILE [--max N] [--break ADDR]... [--dump SPACE:ADDR:LEN]... [--json] "
    "[/Overlay]\n"
    "       SPACE is internal, data or program; ADDR and LEN are hexadecimal, N decimal\n";

}  // namespace tarno

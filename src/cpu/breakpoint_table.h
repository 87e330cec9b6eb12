#pragma once
#include <array>
#include <cstdint>

namespace tarno {

// Up to ten breakpoint addresses, ended by 0000; the eleventh word is the end
// mark that is always there.
struct BreakpointTable {
    static constexpr std::size_t slots = 10;
    std::array<uint16_t, slots + 1> addresses{};
};

inline void clearBreakpoints(BreakpointTable& table) { table.addresses.fill(0x0000); }

}  // namespace tarno

#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

namespace tarno {

// Up to ten breakpoint addresses, ended by 0000; the eleventh word is the end
// mark that is always there. 0000 itself can therefore never be a breakpoint.
struct BreakpointTable {
    static constexpr std::size_t slots = 10;
    std::array<uint16_t, slots + 1> addresses{};
};

inline void clearBreakpoints(BreakpointTable& table) { table.addresses.fill(0x0000); }

// The addresses before the end mark: what a run tests against, so that the
// mark never stands as a breakpoint at 0000.
inline std::span<const uint16_t> activeBreakpoints(const BreakpointTable& table) {
    const auto end = std::ranges::find(table.addresses, uint16_t{0x0000});
    return {table.addresses.begin(), end};
}

inline bool isBreakpoint(const BreakpointTable& table, uint16_t address) {
    return std::ranges::find(activeBreakpoints(table), address) != activeBreakpoints(table).end();
}

}  // namespace tarno

#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tarno {

// Up to ten breakpoint addresses, packed from slot 0 in the order they were
// added. The count says how many are held, so that 0000, the reset vector,
// is a breakpoint like any other; the slots past it hold 0000 and mean nothing.
struct BreakpointTable {
    static constexpr std::size_t slots = 10;
    std::array<uint16_t, slots> addresses{};
    std::size_t count = 0;
};

inline void clearBreakpoints(BreakpointTable& table) {
    table.addresses.fill(0x0000);
    table.count = 0;
}

constexpr std::size_t breakpointCount(const BreakpointTable& table) { return table.count; }

// The breakpoints themselves: what a run is to stop at.
constexpr std::span<const uint16_t> activeBreakpoints(const BreakpointTable& table) {
    return std::span<const uint16_t>(table.addresses).first(table.count);
}

constexpr bool isBreakpoint(const BreakpointTable& table, uint16_t address) {
    return std::ranges::find(activeBreakpoints(table), address) != activeBreakpoints(table).end();
}

enum class AddBreakpoint { Added, AlreadySet, Full };

constexpr AddBreakpoint addBreakpoint(BreakpointTable& table, uint16_t address) {
    if (isBreakpoint(table, address)) return AddBreakpoint::AlreadySet;
    if (table.count == BreakpointTable::slots) return AddBreakpoint::Full;
    table.addresses[table.count++] = address;
    return AddBreakpoint::Added;
}

// The later slots move down one place. False when the address was not held.
constexpr bool removeBreakpoint(BreakpointTable& table, uint16_t address) {
    const auto held = activeBreakpoints(table);
    const auto found = std::ranges::find(held, address);
    if (found == held.end()) return false;
    for (auto i = static_cast<std::size_t>(found - held.begin()); i + 1 < table.count; ++i)
        table.addresses[i] = table.addresses[i + 1];
    table.addresses[--table.count] = 0x0000;
    return true;
}

}  // namespace tarno

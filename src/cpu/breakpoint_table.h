#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tarno {

// Up to ten breakpoint addresses, packed from slot 0 in the order they were
// added and ended by 0000; the eleventh word is the end mark that is always
// there. Address 0000 therefore cannot be held.
struct BreakpointTable {
    static constexpr std::size_t slots = 10;
    static constexpr uint16_t endMark = 0x0000;
    std::array<uint16_t, slots + 1> addresses{};
};

inline void clearBreakpoints(BreakpointTable& table) { table.addresses.fill(BreakpointTable::endMark); }

// The slots before the end mark.
constexpr std::size_t breakpointCount(const BreakpointTable& table) {
    std::size_t n = 0;
    while (n < BreakpointTable::slots && table.addresses[n] != BreakpointTable::endMark) ++n;
    return n;
}

// The breakpoints themselves, without the end mark: what a run is to stop at.
// Never holds 0000, so a run cannot take the mark for a breakpoint there.
constexpr std::span<const uint16_t> activeBreakpoints(const BreakpointTable& table) {
    return std::span<const uint16_t>(table.addresses).first(breakpointCount(table));
}

// Only the slots before the end mark count, so 0000 never is a breakpoint.
constexpr bool isBreakpoint(const BreakpointTable& table, uint16_t address) {
    return std::ranges::find(activeBreakpoints(table), address) != activeBreakpoints(table).end();
}

enum class AddBreakpoint { Added, AlreadySet, Full };

// Slot by slot: an equal slot answers AlreadySet, the end mark takes the
// address. 0000 meets the end mark as an equal entry and is never added.
constexpr AddBreakpoint addBreakpoint(BreakpointTable& table, uint16_t address) {
    for (std::size_t i = 0; i < BreakpointTable::slots; ++i) {
        uint16_t& slot = table.addresses[i];
        if (slot == address) return AddBreakpoint::AlreadySet;
        if (slot == BreakpointTable::endMark) {
            slot = address;
            return AddBreakpoint::Added;
        }
    }
    return AddBreakpoint::Full;
}

// The later slots move down one place, the end mark following them. False
// when the address was not held.
constexpr bool removeBreakpoint(BreakpointTable& table, uint16_t address) {
    if (address == BreakpointTable::endMark) return false;
    for (std::size_t i = 0; i < BreakpointTable::slots; ++i) {
        if (table.addresses[i] != address) continue;
        for (std::size_t j = i; j < BreakpointTable::slots; ++j) table.addresses[j] = table.addresses[j + 1];
        table.addresses[BreakpointTable::slots] = BreakpointTable::endMark;
        return true;
    }
    return false;
}

}  // namespace tarno

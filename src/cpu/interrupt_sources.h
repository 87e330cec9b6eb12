#pragma once
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cpu/sfr_addresses.h"
#include "cpu/timed_state.h"

// The 8052's interrupt sources, declared once: the timed engine polls and
// vectors by this table, and the V menu enters a routine by it.

namespace tarno {

// One request flag of a source. Two sources have two flags each (the serial
// port's RI and TI, Timer 2's TF2 and EXF2), which share the source's vector
// and its bits in IE and IP.
struct InterruptRequest {
    RequestFlag flag;
    std::string_view name;  // as the V menu names it
    uint16_t vector;
    uint8_t flagAddress;  // the SFR that holds the flag: TCON, SCON or T2CON
    uint8_t flagMask;     // the flag's bit there
    uint8_t enable;       // the source's bit in IE, and its priority bit, the same, in IP
    // The hardware call clears the flag: TF0 and TF1 always, IE0 and IE1
    // when edge-triggered. The others wait for the routine to clear them.
    bool clearedWhenTaken;
};

// In the order of RequestFlag, which is the polling order within a level:
// by vector, RI before TI and TF2 before EXF2.
inline constexpr std::array<InterruptRequest, requestFlagCount> interruptRequests{{
    {RequestFlag::IE0, "External 0", 0x0003, sfr::TCON, 0x02, 0x01, true},
    {RequestFlag::TF0, "Timer 0 overflow", 0x000B, sfr::TCON, 0x20, 0x02, true},
    {RequestFlag::IE1, "External 1", 0x0013, sfr::TCON, 0x08, 0x04, true},
    {RequestFlag::TF1, "Timer 1 overflow", 0x001B, sfr::TCON, 0x80, 0x08, true},
    {RequestFlag::RI, "Serial Receive", 0x0023, sfr::SCON, sfr::RI, 0x10, false},
    {RequestFlag::TI, "Serial Transmit", 0x0023, sfr::SCON, sfr::TI, 0x10, false},
    {RequestFlag::TF2, "Timer 2 overflow", 0x002B, sfr::T2CON, 0x80, 0x20, false},
    {RequestFlag::EXF2, "Timer 2 external", 0x002B, sfr::T2CON, 0x40, 0x20, false},
}};

constexpr const InterruptRequest& interruptRequest(RequestFlag flag) {
    return interruptRequests[static_cast<std::size_t>(flag)];
}

// The flag's bit address (TF2 is CF, RI 98).
constexpr uint8_t flagBitAddress(const InterruptRequest& request) {
    return static_cast<uint8_t>(request.flagAddress + std::countr_zero(request.flagMask));
}

// A source as the processor polls it: its vector, its bit in IE and IP,
// and its flags, either of which requests it.
struct PolledSource {
    uint16_t vector;
    uint8_t enable;
    RequestFlag first;
    RequestFlag second;  // the same as first for a source of one flag
    bool clearedWhenTaken;
};

inline constexpr std::size_t interruptSourceCount = 6;

// The six sources in polling order within a level, each from its flags' rows.
inline constexpr std::array<PolledSource, interruptSourceCount> polledSources = [] {
    std::array<PolledSource, interruptSourceCount> sources{};
    std::size_t n = 0;
    for (const InterruptRequest& r : interruptRequests) {
        if (n > 0 && sources[n - 1].vector == r.vector) {
            sources[n - 1].second = r.flag;
            continue;
        }
        sources[n++] = {r.vector, r.enable, r.flag, r.flag, r.clearedWhenTaken};
    }
    return sources;
}();

static_assert([] {
    for (std::size_t i = 0; i < interruptRequests.size(); ++i) {
        const InterruptRequest& r = interruptRequests[i];
        if (static_cast<std::size_t>(r.flag) != i || std::popcount(r.flagMask) != 1) return false;
        if (i > 0 && r.vector < interruptRequests[i - 1].vector) return false;
        // The sources' bits in IE and their vectors go up together, eight bytes apart.
        if (std::popcount(r.enable) != 1 || r.vector != 3 + 8 * std::countr_zero(r.enable)) return false;
        // The two flags of a source are taken alike.
        if (i > 0 && r.vector == interruptRequests[i - 1].vector &&
            r.clearedWhenTaken != interruptRequests[i - 1].clearedWhenTaken)
            return false;
    }
    std::size_t sources = 0;
    uint8_t enables = 0;
    for (const PolledSource& s : polledSources) {
        if (s.vector != 0) ++sources;
        enables |= s.enable;
    }
    return sources == interruptSourceCount && enables == sfr::interruptSources;
}(), "one row per flag in RequestFlag's order, vectors 0003 + 8n for IE bit n, six sources");

}  // namespace tarno

#pragma once
#include <algorithm>
#include <array>
#include <cstdint>

namespace tarno {

// The PC UART's clock: a line rate is this divided by a whole divisor.
inline constexpr uint32_t uartClockRate = 115200;

// The standard rates that a whole divisor of the UART clock gives, slowest first.
inline constexpr std::array<uint32_t, 12> standardLineRates{300,   600,   1200,  2400,  4800,  9600,
                                                            14400, 19200, 28800, 38400, 57600, 115200};

constexpr bool isStandardLineRate(uint32_t baud) {
    return std::ranges::find(standardLineRates, baud) != standardLineRates.end();
}

static_assert(std::ranges::all_of(standardLineRates, [](uint32_t baud) { return uartClockRate % baud == 0; }));

}  // namespace tarno

#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace tarno {

// The PC UART's clock: a line rate is this divided by a whole divisor.
inline constexpr uint32_t uartClockRate = 115200;

// The standard rates that a whole divisor of the UART clock gives, slowest first.
inline constexpr std::array<uint32_t, 12> standardLineRates{300,   600,   1200,  2400,  4800,  9600,
                                                            14400, 19200, 28800, 38400, 57600, 115200};

constexpr bool isStandardLineRate(uint32_t baud) {
    return std::ranges::find(standardLineRates, baud) != standardLineRates.end();
}

// The rates as messages list them: "300, 600, ... 57600 or 115200".
inline std::string lineRateList() {
    std::string list;
    for (std::size_t i = 0; i < standardLineRates.size(); ++i) {
        if (i > 0) list += i + 1 == standardLineRates.size() ? " or " : ", ";
        list += std::to_string(standardLineRates[i]);
    }
    return list;
}

static_assert(std::ranges::all_of(standardLineRates, [](uint32_t baud) { return uartClockRate % baud == 0; }));

}  // namespace tarno

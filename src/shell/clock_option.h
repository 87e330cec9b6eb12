#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarno {

// The clock of timed mode from --xtal: hertz as digits, with a decimal part
// before a k or M ("11059200", "12M", "11.0592M", "32.768k"); between 1 kHz
// and 100 MHz, a whole number of hertz.
std::optional<uint32_t> parseXtal(std::string_view text);

inline constexpr uint32_t lowestXtalHz = 1'000;
inline constexpr uint32_t highestXtalHz = 100'000'000;

// The message for a value parseXtal refuses.
std::string xtalError(std::string_view text);

// An option of timed mode given without it, in both modes: "--xtal
// belongs to timed mode: add --timed".
std::string timedOnlyError(std::string_view option);

// Refused together, in both modes.
inline constexpr std::string_view timedWithHardwareError =
    "timed mode and hardware emulation exclude each other: the target's own timers keep its time";

}  // namespace tarno

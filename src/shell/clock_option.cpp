/*
 * Turns the text of a clock option into whole hertz and words the messages for unusable options.
 * Parsing is integer arithmetic throughout, so a decimal clock is exact and never rounded. A value
 * that is malformed or out of range comes back empty, leaving the caller to report it.
 */
#include "shell/clock_option.h"

namespace tarno {

std::optional<uint32_t> parseXtal(std::string_view text) {
    uint64_t scale = 1;
    if (!text.empty() && (text.back() == 'M' || text.back() == 'm')) {
        scale = 1'000'000;
        text.remove_suffix(1);
    } else if (!text.empty() && (text.back() == 'k' || text.back() == 'K')) {
        scale = 1'000;
        text.remove_suffix(1);
    }
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    // Refuses "M", ".5M" and "12.M", and also "12.5", since a decimal part needs a k or M.
    if (whole.empty() || (point != std::string_view::npos && (fraction.empty() || scale == 1))) return std::nullopt;
    // Ten digits times a million still fit in 64 bits.
    if (whole.size() > 10 || fraction.size() > 6) return std::nullopt;
    uint64_t hertz = 0;
    for (char c : whole) {
        if (c < '0' || c > '9') return std::nullopt;
        hertz = hertz * 10 + static_cast<uint64_t>(c - '0');
    }
    hertz *= scale;
    // For "32.768k" place starts at 1000 and the digits add 700, 60 and 8 to 32000, giving 32768.
    // Place is then 1, so "32.7680k" passes and "32.7681k" is refused.
    uint64_t place = scale;
    for (char c : fraction) {
        if (c < '0' || c > '9') return std::nullopt;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // A digit below one hertz must be 0.
        if (place % 10 != 0) {
            if (digit != 0) return std::nullopt;
            continue;
        }
        place /= 10;
        hertz += digit * place;
    }
    if (hertz < lowestXtalHz || hertz > highestXtalHz) return std::nullopt;
    return static_cast<uint32_t>(hertz);
}

std::string xtalError(std::string_view text) {
    return "--xtal needs a clock in hertz from 1000 to 100000000, such as 11059200, 12M or 11.0592M, not \"" +
           std::string(text) + "\"";
}

std::string timedOnlyError(std::string_view option) {
    return std::string(option) + " belongs to timed mode: add --timed";
}

}  // namespace tarno

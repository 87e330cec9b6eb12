/*
 * Turns the counts and times of a run into short texts for the user. The timed-mode texts share
 * the helpers for elapsed time and clock rate, so equal values read alike.
 */
#include "shell/run_figures.h"

#include <cstdio>

#include "console/format.h"

namespace tarno {

std::string executedText(uint64_t executed) {
    return format(executed == 1 ? "%u instruction" : "%u instructions", executed);
}

std::string elapsedText(std::chrono::duration<double> elapsed) {
    const double seconds = elapsed.count();
    char text[48];
    // Below what rounds to 1000.000 ms.
    if (seconds < 0.9999995) {
        std::snprintf(text, sizeof text, "%.3f ms", seconds * 1000.0);
    } else {
        std::snprintf(text, sizeof text, "%.3f s", seconds);
    }
    return text;
}

namespace {
std::string megahertz(uint32_t hertz) {
    char clock[32];
    // Seven significant digits, trailing zeros dropped: 11059200 gives "11.0592" and 12000000
    // gives "12".
    std::snprintf(clock, sizeof clock, "%.7g", static_cast<double>(hertz) / 1e6);
    return clock;
}
}  // namespace

std::string timedFiguresText(const TimedState& timed) {
    // A cycle lasts twelve clock periods: 1000 cycles at 12000000 Hz are 0.001 s, shown as "1.000
    // ms".
    const double seconds = static_cast<double>(timed.cycles) * 12.0 / static_cast<double>(timed.xtalHz);
    return std::to_string(timed.cycles) + (timed.cycles == 1 ? " cycle, " : " cycles, ") +
           elapsedText(std::chrono::duration<double>(seconds)) + " simulated at " + megahertz(timed.xtalHz) + " MHz";
}

std::string timedModeLine(const TimedState& timed) { return "Timed mode at " + megahertz(timed.xtalHz) + " MHz"; }

}  // namespace tarno

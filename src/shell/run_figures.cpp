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

std::string timedFiguresText(const TimedState& timed) {
    const double seconds = static_cast<double>(timed.cycles) * 12.0 / static_cast<double>(timed.xtalHz);
    char clock[32];
    std::snprintf(clock, sizeof clock, "%.6g", static_cast<double>(timed.xtalHz) / 1e6);
    return std::to_string(timed.cycles) + (timed.cycles == 1 ? " cycle, " : " cycles, ") +
           elapsedText(std::chrono::duration<double>(seconds)) + " simulated at " + clock + " MHz";
}

}  // namespace tarno

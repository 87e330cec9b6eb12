/*
 * Words the pace for display; pace must be 1 to 9, and 9, whose rate is 0, reads as no pause.
 */
#include "shell/animation_pace.h"

#include "console/format.h"

namespace tarno {

std::string paceText(int pace) {
    const int rate = stepsPerSecond(pace);
    if (rate == 0) return format("Pace %d: no pause, keys %d-%d", pace, firstAnimationPace, lastAnimationPace);
    return format("Pace %d: %d steps/s, keys %d-%d", pace, rate, firstAnimationPace, lastAnimationPace);
}

}  // namespace tarno

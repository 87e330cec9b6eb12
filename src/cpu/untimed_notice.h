#pragma once
#include <string>
#include <string_view>

#include "cpu/state.h"

namespace tarno {

// Untimed, a timer register is a plain byte and no interrupt ever comes, so
// a program that started a timer or enabled an interrupt waits for ever for
// what timed mode would give it. The sentence that tells so, naming the
// front end's switch for timed mode (/Timed, --timed), or empty when the
// program has set going none of them, when the machine keeps time (timed
// mode) or the target's own timers do (hardware emulation). A timer that
// clocks the serial port (Timer 1, or Timer 2 with RCLK or TCLK, in modes 1
// and 3) is left out: the port works untimed all the same. At most 77
// characters with "/Timed", so that it fits the message window's line. It
// reads only the SFR file: the run loop pays nothing for it.
std::string untimedNotice(const Machine& m, std::string_view timedSwitch);

}  // namespace tarno

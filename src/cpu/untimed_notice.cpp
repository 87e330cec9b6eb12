/*
 * Works from the SFR file alone: it picks out the timers set going for something other than the
 * serial port, sees whether an interrupt could come, and joins both findings into one sentence
 * ending in the caller's switch.
 */
#include "cpu/untimed_notice.h"

#include <array>

namespace tarno {

std::string untimedNotice(const Machine& m, std::string_view timedSwitch) {
    if (m.timed.on || m.hardwareEmulation) return {};
    const uint8_t tcon = m.sfr.at(sfr::TCON);
    const uint8_t t2con = m.sfr.at(sfr::T2CON);
    const uint8_t ie = m.sfr.at(sfr::IE);
    const bool serialFromATimer = (m.sfr.at(sfr::SCON) & sfr::SM1) != 0;
    // With just one of RCLK and TCLK set, both timers clock the port and neither is listed.
    const bool timer2Clocks = serialFromATimer && (t2con & (sfr::RCLK | sfr::TCLK)) != 0;
    // Timer 1 clocks whichever half of the port Timer 2 does not.
    const bool timer1Clocks = serialFromATimer && (t2con & (sfr::RCLK | sfr::TCLK)) != (sfr::RCLK | sfr::TCLK);
    const std::array<bool, 3> started{(tcon & sfr::TR0) != 0, (tcon & sfr::TR1) != 0 && !timer1Clocks,
                                      (t2con & sfr::TR2) != 0 && !timer2Clocks};
    // EA without a source, or a source without EA, lets no interrupt through, so both are asked
    // for.
    const bool interrupts = (ie & sfr::EA) != 0 && (ie & sfr::interruptSources) != 0;

    std::string timers;
    for (std::size_t n = 0; n < started.size(); ++n) {
        if (!started[n]) continue;
        if (!timers.empty()) timers += ", ";
        timers += static_cast<char>('0' + n);
    }
    std::string text;
    if (timers == "0, 1, 2") text = "Timers 0-2 started";
    else if (timers.size() > 1) text = "Timers " + timers + " started";
    else if (!timers.empty()) text = "Timer " + timers + " started";
    if (interrupts) text += text.empty() ? "Interrupts enabled" : ", interrupts enabled";
    if (text.empty()) return {};
    text += ": time is not simulated without ";
    text += timedSwitch;
    return text;
}

}  // namespace tarno

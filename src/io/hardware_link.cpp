/*
 * Turns register reads and writes into bytes on a UartDevice. A read that times out leaves a mark,
 * which makes the next read wait for late bytes to pass before it sends.
 */
#include "io/hardware_link.h"

#include <algorithm>

namespace tarno {

void HardwareLink::checkFailure() {
    if (device_.failed() && !reported_) {
        // Set before the callback, so that a request made from inside it cannot report again.
        reported_ = true;
        if (failed) failed(device_.failure());
    }
}

void HardwareLink::linkSend(uint8_t byte) {
    device_.sendByte(byte, linkSendLimit);
    checkFailure();
}

void HardwareLink::waitForQuietLine() {
    using Clock = std::chrono::steady_clock;
    const auto giveUp = Clock::now() + linkQuietLimit;
    // A byte already waiting came at some time unknown: as if just now.
    auto quietSince = timedOutAt_;
    for (;;) {
        if (device_.failed()) return;
        const auto now = Clock::now();
        // Each byte moves the end: one 40 ms after the timeout puts it near 105.5 ms, never past
        // giveUp.
        const auto quietUntil = std::min(quietSince + linkReplyWait, giveUp);
        if (now >= quietUntil) return;
        // Rounded up, so that less than a microsecond left does not become a wait of zero.
        const auto left = std::chrono::ceil<std::chrono::microseconds>(quietUntil - now);
        if (device_.waitByte(left)) quietSince = Clock::now();
    }
}

uint8_t HardwareLink::linkRequest(uint8_t byte) {
    if (resynchronising_) {
        waitForQuietLine();
        resynchronising_ = false;
    }
    device_.discardInput();
    linkSend(byte);
    const auto reply = device_.waitByte(linkReplyWait);
    checkFailure();
    if (!reply) {
        resynchronising_ = true;
        timedOutAt_ = std::chrono::steady_clock::now();
    }
    return reply.value_or(0x00);
}

uint8_t HardwareLink::linkReadSfr(uint8_t address) {
    return linkRequest(static_cast<uint8_t>(address | 0x80));
}

void HardwareLink::linkWriteSfr(uint8_t address, uint8_t value) {
    linkSend(static_cast<uint8_t>(address & 0x7F));
    linkSend(value);
}

}  // namespace tarno

/*
 * Carries SFR reads and writes over a byte line. A read without a reply leaves a flag and a time
 * behind, which make the next request wait until a late reply can no longer be taken for its own.
 */
#include "io/hardware_link.h"

#include <algorithm>

namespace tarno {

void HardwareLink::checkFailure() {
    if (line_.failed() && !reported_) {
        // Set before the callback runs, so a callback that uses the link again is not called a
        // second time.
        reported_ = true;
        if (failed) failed(line_.failure());
    }
}

void HardwareLink::linkSend(uint8_t byte) {
    line_.sendByte(byte, linkSendLimit);
    checkFailure();
}

void HardwareLink::waitForQuietLine() {
    const auto giveUp = line_.now() + linkQuietLimit;
    // A byte already waiting came at some time unknown: as if just now.
    auto quietSince = timedOutAt_;
    for (;;) {
        if (line_.failed()) return;
        const auto now = line_.now();
        // With the timeout at 0 ms and a stray byte at 50 ms, the wait ends near 115.5 ms instead
        // of 65.5, but never later than giveUp.
        const auto quietUntil = std::min(quietSince + linkReplyWait, giveUp);
        if (now >= quietUntil) return;
        const auto left = std::chrono::ceil<std::chrono::microseconds>(quietUntil - now);
        if (line_.waitByte(left)) quietSince = line_.now();
    }
}

uint8_t HardwareLink::linkRequest(uint8_t byte) {
    if (resynchronising_) {
        waitForQuietLine();
        resynchronising_ = false;
    }
    line_.discardInput();
    linkSend(byte);
    const auto reply = line_.waitByte(linkReplyWait);
    checkFailure();
    if (!reply) {
        resynchronising_ = true;
        timedOutAt_ = line_.now();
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

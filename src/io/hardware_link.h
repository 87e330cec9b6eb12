#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "cpu/peripherals.h"
#include "io/link_line.h"

namespace tarno {

// How long a read request waits for its reply: what 65 536 polls of a PC
// UART's status register take, spent asleep rather than polling.
inline constexpr std::chrono::microseconds linkReplyWait{65536};
// A byte that cannot leave the device in this time means the device is gone;
// at 300 baud a byte takes 33 ms.
inline constexpr std::chrono::milliseconds linkSendLimit{2000};
// After a read that got no reply, the next request waits for the line to be
// quiet for one reply wait; a target that never stops sending holds it no
// longer than this.
inline constexpr std::chrono::milliseconds linkQuietLimit{1000};

// The hardware emulation link: a read request is the register's direct
// address (80-FF) answered by one byte; a write is the address less 80
// (00-7F) followed by the value; the target sends nothing unasked.
class HardwareLink : public HardwareLinkAccess {
public:
    explicit HardwareLink(LinkLine& line) : line_(line) {}

    // Told once, with the device's "name: reason", when the device fails.
    // Every access after that sends nothing, and a read gives 0.
    std::function<void(const std::string&)> failed;

    uint8_t linkReadSfr(uint8_t address) override;
    void linkWriteSfr(uint8_t address, uint8_t value) override;

    // Waits until the byte has gone out.
    void linkSend(uint8_t byte);
    // Sends a request and gives the first byte received, or 0 when none
    // comes in linkReplyWait. Whatever the receiver held before is thrown
    // away first: a reply that came too late, or noise, is no answer to this
    // request. After a request that got no reply, the reply may still be on
    // its way: the next request is sent only once nothing has arrived for a
    // whole linkReplyWait, and what arrives until then is thrown away.
    uint8_t linkRequest(uint8_t byte);

private:
    void checkFailure();
    void waitForQuietLine();

    LinkLine& line_;
    bool reported_ = false;
    bool resynchronising_ = false;  // the last request got no reply
    LinkLine::Clock::time_point timedOutAt_{};
};

}  // namespace tarno

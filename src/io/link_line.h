#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace tarno {

// What the hardware link needs of its line: a serial device (UartDevice),
// or in the tests a line whose far end and clock they script, so that the
// link's waits can be checked to the microsecond on a machine of any speed.
class LinkLine {
public:
    using Clock = std::chrono::steady_clock;

    virtual ~LinkLine() = default;

    virtual bool failed() const = 0;
    // "name: reason" of the failure, empty while the line works.
    virtual const std::string& failure() const = 0;
    // Puts a byte out and waits until it has left; false when the line failed.
    virtual bool sendByte(uint8_t byte, std::chrono::milliseconds limit) = 0;
    // Waits up to limit for a byte, asleep, and takes it.
    virtual std::optional<uint8_t> waitByte(std::chrono::microseconds limit) = 0;
    // Throws away whatever has been received and not taken.
    virtual void discardInput() = 0;
    // The clock the waits above are measured on.
    virtual Clock::time_point now() const { return Clock::now(); }
};

}  // namespace tarno

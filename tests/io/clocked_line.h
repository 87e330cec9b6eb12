#pragma once
// A line for the hardware link whose far end and clock the test scripts:
// time moves only while the link waits (or the test lets it pass), so that
// a reply late by 70 ms is late by exactly 70 ms, however busy the machine.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "io/link_line.h"

namespace tarno::test {

class ClockedLine : public LinkLine {
public:
    using Duration = std::chrono::microseconds;
    struct Sent {
        Duration at;  // since the line was made
        uint8_t byte;
    };

    // The target board at the far end: a register file for 80-FF that
    // applies writes and answers the n-th read request (from 0) after
    // replyDelays[n], at once past the end of the list, or never. It
    // answers in turn, as a board does: a reply never comes before the one
    // to the request before it.
    std::array<uint8_t, 128> registers{};
    std::vector<std::optional<Duration>> replyDelays;

    // Time since the line was made.
    Duration elapsed() const { return elapsed_; }
    // Time that passes outside the link's waits, as between two commands.
    void pass(Duration d) { elapsed_ += d; }
    // A byte the target sends unasked, arriving at the given time.
    void arrives(Duration at, uint8_t byte) { arrivals_.emplace(at, byte); }
    const std::vector<Sent>& sent() const { return sent_; }

    bool failed() const override { return false; }
    const std::string& failure() const override { return failure_; }

    bool sendByte(uint8_t byte, std::chrono::milliseconds) override {
        sent_.push_back({elapsed_, byte});
        if (writeAddress_) {
            registers[*writeAddress_] = byte;
            writeAddress_.reset();
        } else if ((byte & 0x80) != 0) {
            const std::size_t n = reads_++;
            const std::optional<Duration> delay = n < replyDelays.size() ? replyDelays[n] : Duration{0};
            if (delay) {
                lastReplyAt_ = std::max(lastReplyAt_, elapsed_ + *delay);
                arrives(lastReplyAt_, registers[byte & 0x7F]);
            }
        } else {
            writeAddress_ = byte;
        }
        return true;
    }

    std::optional<uint8_t> waitByte(std::chrono::microseconds limit) override {
        const Duration deadline = elapsed_ + limit;
        const auto first = arrivals_.begin();
        if (first == arrivals_.end() || first->first > deadline) {
            elapsed_ = deadline;
            return std::nullopt;
        }
        elapsed_ = std::max(elapsed_, first->first);
        const uint8_t byte = first->second;
        arrivals_.erase(first);
        return byte;
    }

    void discardInput() override { arrivals_.erase(arrivals_.begin(), arrivals_.upper_bound(elapsed_)); }

    Clock::time_point now() const override { return Clock::time_point{} + elapsed_; }

private:
    Duration elapsed_{0};
    Duration lastReplyAt_{0};
    std::multimap<Duration, uint8_t> arrivals_;  // in order of arrival, equal times as made
    std::vector<Sent> sent_;
    std::optional<uint8_t> writeAddress_;
    std::size_t reads_ = 0;
    std::string failure_;
};

}  // namespace tarno::test

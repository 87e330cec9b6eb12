#pragma once
// The serial line and the keyboard of one run, both driven by the input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cpu/run_history.h"
#include "cpu/state.h"
#include "execution/input_choice.h"
#include "io/serial_port.h"

namespace tarno::fuzz {

// Live: as batch mode and a device have it. The receiver takes the input's
// bytes from its end backwards, the device fails after a chosen byte sent,
// and the key service delivers keys straight to the receiver.
// Typed: as the screen has it, keys typed and nothing else: what the history
// can make again. A key the poll delivers is recorded in the history, when
// there is one, and the run pauses for it as the screen's does; in timed mode
// no key is typed (the screen queues them at the line's rate, and the record
// then refuses to go back).
enum class LineKind : uint8_t { Live, Typed };

// Everything that went in or out, for comparing two runs.
struct Traffic {
    std::vector<uint8_t> sent;
    std::vector<uint8_t> typed;  // the keys the poll delivered
    std::size_t received = 0;    // bytes the receiver took from the input
    unsigned polls = 0;
    unsigned lookedInVain = 0;
    uint64_t written = 0;        // the port's own count
    uint64_t keysDelivered = 0;  // as the history keeps it
};

inline std::string trafficDifference(const Traffic& a, const Traffic& b) {
    const auto counts = [](const char* what, uint64_t x, uint64_t y) {
        return std::string(what) + " (" + std::to_string(x) + " against " + std::to_string(y) + ")";
    };
    if (a.sent != b.sent) return counts("the bytes sent", a.sent.size(), b.sent.size());
    if (a.typed != b.typed) return counts("the keys typed", a.typed.size(), b.typed.size());
    if (a.received != b.received) return counts("the bytes received", a.received, b.received);
    if (a.polls != b.polls) return counts("the key polls", a.polls, b.polls);
    if (a.lookedInVain != b.lookedInVain) return counts("the vain looks for input", a.lookedInVain, b.lookedInVain);
    if (a.written != b.written) return counts("the port's count of bytes written", a.written, b.written);
    if (a.keysDelivered != b.keysDelivered) return counts("the keys delivered", a.keysDelivered, b.keysDelivered);
    return {};
}

// The key service delivers the next byte, arms itself again, or ends the run;
// the program's own traffic arms the key request now and then, as typed keys
// and a look for input that found none do. Every run ends after a bounded
// number of polls.
class SerialLine {
public:
    SerialLine(Machine& m, Input input, LineKind kind, std::size_t failAfterSent)
        : machine_(m), input_(input), kind_(kind), failAfter_(kind == LineKind::Live ? failAfterSent : 0) {
        if (kind == LineKind::Live) {
            port_.takeInput = [this](uint8_t& byte) {
                if (received_ >= input_.size()) return false;
                byte = input_[input_.size() - 1 - received_++];
                if ((byte & 0x0F) == 0) arm();
                return true;
            };
        }
        port_.transmit = [this](uint8_t byte) {
            sent_.push_back(byte);
            if (sent_.size() == failAfter_) requestRunEnd(machine_);
            if ((byte & 0x07) == 0) arm();
        };
        port_.foundNoInput = [this] {
            if (++lookedInVain_ % 16 == 0) arm();
        };
        m.serial = &port_;
        m.hooks.keyboardPoll = [this] { return poll(); };
    }
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // The history that records the typed keys.
    void recordInto(RunHistory* history) { history_ = history; }
    // From here on the poll types nothing and never stops the run: a run made
    // again gets only the keys the record holds.
    void stopTyping() { typing_ = false; }

    PortCounterRefs counters() { return PortCounterRefs{port_.written, keysDelivered_}; }
    const std::vector<uint8_t>& sent() const { return sent_; }
    const std::vector<uint8_t>& typed() const { return typed_; }
    Traffic traffic() const { return {sent_, typed_, received_, polls_, lookedInVain_, port_.written, keysDelivered_}; }

private:
    static constexpr unsigned pollsPerRun = 64;

    void arm() { machine_.keyRequest.store(true, std::memory_order_relaxed); }
    bool poll() {
        if (!typing_) return true;
        ++polls_;
        if (polls_ > pollsPerRun) return false;
        const uint8_t key = inputByte(input_, (polls_ * 5) % (input_.size() + 1));
        switch (key & 0x03) {
        case 0: return false;
        case 1: return deliver(key);
        case 2: arm(); return true;
        default: return true;
        }
    }
    bool deliver(uint8_t key) {
        if (kind_ == LineKind::Typed && machine_.timed.on) return true;
        serialReceive(machine_.sfr, key);
        typed_.push_back(key);
        ++keysDelivered_;
        if (kind_ != LineKind::Typed || history_ == nullptr) return true;
        history_->inputArrived(key);
        return !history_->inputWaiting();
    }

    Machine& machine_;
    Input input_;
    LineKind kind_;
    std::size_t failAfter_;
    SerialPort port_;
    RunHistory* history_ = nullptr;
    bool typing_ = true;
    std::vector<uint8_t> sent_;
    std::vector<uint8_t> typed_;
    std::size_t received_ = 0;
    unsigned polls_ = 0;
    unsigned lookedInVain_ = 0;
    uint64_t keysDelivered_ = 0;
};

}  // namespace tarno::fuzz

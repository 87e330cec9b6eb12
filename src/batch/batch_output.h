#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarno {

// Writes the whole text to a descriptor, across short writes, interrupted
// calls and a descriptor left non-blocking. Gives 0, or the errno of the
// write that failed. An interrupted write is tried again unless giveUp says
// otherwise (it then fails with EINTR).
int writeAll(int fd, std::string_view text, const std::function<bool()>& giveUp = {});

// Output on its way to a descriptor (the program's serial output, the trace):
// held back in a block so that a chatty program does not pay for a write per
// byte, written as it is or as hexadecimal digits (the JSON report's serial
// field). Memory stays at one block whatever the program writes.
class HeldOutput {
public:
    HeldOutput(int fd, bool hex, std::function<bool()> giveUp)
        : fd_(fd), hex_(hex), giveUp_(std::move(giveUp)) {}

    bool empty() const { return length_ == 0; }
    // Holds a byte; a full block is written at once. After a failed write
    // bytes are dropped.
    void put(uint8_t byte) {
        if (error_ != 0) return;
        block_[length_++] = byte;
        if (length_ == block_.size()) flush();
    }
    void append(std::string_view text) {
        for (char c : text) put(static_cast<uint8_t>(c));
    }
    // Writes what is held; false when this or an earlier write failed.
    bool flush();
    // Writes text of the report's own; false when this or an earlier write failed.
    bool write(std::string_view text);
    // The errno of the write that failed, 0 while none has.
    int error() const { return error_; }

private:
    int fd_;
    bool hex_;
    std::function<bool()> giveUp_;
    int error_ = 0;
    // On the heap, as the machine is: a run must not need much of its caller's stack.
    std::vector<uint8_t> block_ = std::vector<uint8_t>(64 * 1024);
    std::size_t length_ = 0;
    std::string hexText_;
};

}  // namespace tarno

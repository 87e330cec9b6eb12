#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/format.h"

namespace tarno {

// Text built in a caller's fixed buffer, always terminated; what does not fit is dropped.
class FixedText {
public:
    explicit FixedText(std::span<char> buffer) : buffer_(buffer) { terminate(); }
    void append(char c) {
        if (length_ + 1 < buffer_.size()) buffer_[length_++] = c;
        terminate();
    }
    void append(std::string_view text) {
        for (char c : text) append(c);
    }
    // Upper-case digits, no prefix or suffix.
    void appendHex(uint32_t value, int digits) {
        for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) append(hexDigit(value >> shift));
    }
    std::size_t size() const { return length_; }
    std::string_view view() const { return {buffer_.data(), length_}; }

private:
    void terminate() {
        if (!buffer_.empty()) buffer_[length_] = '\0';
    }
    std::span<char> buffer_;
    std::size_t length_ = 0;
};

}  // namespace tarno

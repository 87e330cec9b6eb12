#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace tarno {

// Bytes for the simulated receiver from a file descriptor, taken only when
// they are there already: the program never waits on the host for input.
class BatchInput {
public:
    explicit BatchInput(int fd) : fd_(fd), ended_(fd < 0) {}

    // Gives the next byte if one is waiting now; false when none is (yet).
    bool take(uint8_t& byte);
    // Nothing more will come: end of file, or the descriptor failed.
    bool ended() const { return ended_ && position_ == length_; }

private:
    bool refill();

    int fd_;
    bool ended_;
    std::array<uint8_t, 4096> buffer_{};
    std::size_t position_ = 0;
    std::size_t length_ = 0;
};

}  // namespace tarno

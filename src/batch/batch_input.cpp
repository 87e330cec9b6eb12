/*
 * Hands out input byte by byte from a buffer, refilled only when it is used up. The poll with a
 * zero timeout keeps a quiet terminal or pipe from stalling the run. When take gives false, ended_
 * tells the end from nothing yet.
 */
#include "batch/batch_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace tarno {

bool BatchInput::take(uint8_t& byte) {
    if (position_ == length_ && !refill()) return false;
    byte = buffer_[position_++];
    return true;
}

bool BatchInput::refill() {
    if (ended_) return false;
    pollfd request{fd_, POLLIN, 0};
    const int ready = ::poll(&request, 1, 0);
    if (ready < 0) {
        if (errno != EINTR && errno != EAGAIN) ended_ = true;
        return false;
    }
    if (ready == 0) return false;
    // After a hang-up, bytes may still be waiting; reads go on until one returns 0.
    if ((request.revents & (POLLIN | POLLHUP)) == 0) {
        ended_ = true;  // POLLNVAL or POLLERR: nothing will ever come
        return false;
    }
    const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
    if (got < 0) {
        if (errno != EINTR && errno != EAGAIN) ended_ = true;
        return false;
    }
    if (got == 0) {
        ended_ = true;
        return false;
    }
    position_ = 0;
    length_ = static_cast<std::size_t>(got);
    return true;
}

}  // namespace tarno

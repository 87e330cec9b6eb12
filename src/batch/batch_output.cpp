/*
 * Sends text to a descriptor until it is all taken or an error ends it; a held block goes out
 * through the same loop. The first error stays in error_, and from then on flush and write return
 * false without trying again. write flushes first, so that held bytes stay ahead of its text.
 */
#include "batch/batch_output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "console/format.h"

namespace tarno {

int writeAll(int fd, std::string_view text, const std::function<bool()>& giveUp) {
    while (!text.empty()) {
        const ssize_t done = ::write(fd, text.data(), text.size());
        if (done >= 0) {
            text.remove_prefix(static_cast<std::size_t>(done));
            continue;
        }
        if (errno == EINTR) {
            if (giveUp && giveUp()) return EINTR;
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // Someone else's non-blocking descriptor: wait until it takes more.
            pollfd ready{fd, POLLOUT, 0};
            // Only an interrupted wait asks giveUp; otherwise the write is tried again and its
            // errno decides.
            if (::poll(&ready, 1, -1) < 0 && errno == EINTR && giveUp && giveUp()) return EINTR;
            continue;
        }
        return errno;
    }
    return 0;
}

bool HeldOutput::flush() {
    if (error_ != 0) return false;
    if (length_ == 0) return true;
    std::string_view text(reinterpret_cast<const char*>(block_.data()), length_);
    if (hex_) {
        hexText_.resize(length_ * 2);
        for (std::size_t i = 0; i < length_; ++i) {
            hexText_[2 * i] = hexDigit(block_[i] >> 4);
            hexText_[2 * i + 1] = hexDigit(block_[i]);
        }
        text = hexText_;
    }
    // Emptied before the outcome is known: a block that fails is dropped, never sent twice.
    length_ = 0;
    error_ = writeAll(fd_, text, giveUp_);
    return error_ == 0;
}

bool HeldOutput::write(std::string_view text) {
    if (!flush()) return false;
    error_ = writeAll(fd_, text, giveUp_);
    return error_ == 0;
}

}  // namespace tarno

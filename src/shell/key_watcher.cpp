#include "shell/key_watcher.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <stdexcept>

#include "cpu/own_stack.h"

namespace tarno {
namespace {

constexpr int servedCheckMs = 1;

}  // namespace

KeyWatcher::KeyWatcher(int keyFd, std::atomic<bool>& request, const WatchedRun& run, int resizeFd)
    : keyFd_(keyFd), resizeFd_(resizeFd), request_(request), run_(run) {
    if (pipe(stopPipe_) != 0) throw std::runtime_error("no pipe for the keyboard watcher");
    // The thread starts with the asynchronous signals blocked, so that the
    // terminal's handlers (resize, restore on SIGINT) keep running on the
    // thread of the run; a fault of its own still reaches the crash handlers.
    try {
        thread_ = startHelperThread([this] { watch(); });
    } catch (...) {
        close(stopPipe_[0]);
        close(stopPipe_[1]);
        throw;
    }
}

KeyWatcher::~KeyWatcher() {
    const char stop = 0;
    [[maybe_unused]] const ssize_t n = write(stopPipe_[1], &stop, 1);
    thread_.join();
    close(stopPipe_[0]);
    close(stopPipe_[1]);
}

bool KeyWatcher::awaitServed() {
    pollfd stop{stopPipe_[0], POLLIN, 0};
    while (request_.load(std::memory_order_relaxed)) {
        if (poll(&stop, 1, servedCheckMs) != 0) return false;
    }
    return true;
}

void KeyWatcher::watch() {
    for (;;) {
        // While keys taken together wait their turn, more of them arriving
        // must not hurry the next one on: then only the timers count, and
        // poll passes over the negative descriptor.
        const bool keysWaiting = run_.keysWaiting.load(std::memory_order_relaxed);
        std::array<pollfd, 3> fds{{{keysWaiting ? -1 : keyFd_, POLLIN, 0},
                                   {stopPipe_[0], POLLIN, 0},
                                   {resizeFd_, POLLIN, 0}}};
        if (poll(fds.data(), fds.size(), keysWaiting ? keyIntervalMs : flushIntervalMs) < 0) continue;
        if (fds[1].revents != 0) return;
        const bool keyTyped = (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
        // The run draws the screen anew when it serves the request; until
        // then the resize stays pending and the descriptor readable.
        const bool resized = (fds[2].revents & POLLIN) != 0;
        if (!keyTyped && !resized && !keysWaiting && !run_.outputWaiting.load(std::memory_order_relaxed)) continue;
        request_.store(true, std::memory_order_relaxed);
        // Until the run reads it, a typed key keeps the descriptor readable:
        // one notice per key is enough.
        if (!awaitServed()) return;
    }
}

}  // namespace tarno

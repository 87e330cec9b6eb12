/*
 * A helper thread sleeps until armed, lets the delay pass, then marks the output due and arms the
 * request. running_ stays set from arm until takeDue collects the mark, so further calls of arm in
 * between return without touching the mutex.
 */
#include "batch/batch_flush_timer.h"

#include <chrono>

#include "cpu/own_stack.h"

namespace tarno {
namespace {

constexpr std::chrono::milliseconds flushDelay{50};

}  // namespace

FlushTimer::FlushTimer(std::atomic<bool>& request) : request_(request) {
    // The signals meant for the run reach the thread that runs it and
    // interrupt what it waits in.
    thread_ = startHelperThread([this] { wait(); });
}

FlushTimer::~FlushTimer() {
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_one();
    thread_.join();
}

void FlushTimer::arm() {
    if (running_) return;
    running_ = true;
    {
        const std::lock_guard lock(mutex_);
        armed_ = true;
    }
    changed_.notify_one();
}

bool FlushTimer::takeDue() {
    if (!due_.exchange(false, std::memory_order_acquire)) return false;
    running_ = false;
    return true;
}

void FlushTimer::wait() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return armed_ || ending_; });
        // Only ending_ cuts this wait short; destruction then returns at once, with nothing marked
        // due.
        if (changed_.wait_for(lock, flushDelay, [this] { return ending_; })) return;
        armed_ = false;
        due_.store(true, std::memory_order_release);
        request_.store(true, std::memory_order_relaxed);
    }
}

}  // namespace tarno

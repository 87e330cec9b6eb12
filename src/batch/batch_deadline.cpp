#include "batch/batch_deadline.h"

#include "cpu/own_stack.h"

namespace tarno {

RunDeadline::RunDeadline(std::atomic<bool>& request, std::chrono::milliseconds limit)
    : request_(request), limit_(limit) {
    if (limit_.count() <= 0) return;
    // The signals meant for the run must reach the thread that runs it.
    thread_ = startHelperThread([this] { wait(); });
}

RunDeadline::~RunDeadline() {
    if (!thread_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_one();
    thread_.join();
}

void RunDeadline::start() {
    if (!thread_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        started_ = true;
    }
    changed_.notify_one();
}

void RunDeadline::wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return started_ || ending_; });
    if (ending_) return;
    // steady_clock: a change of the system's time neither ends a run early nor lets it run on.
    const auto due = std::chrono::steady_clock::now() + limit_;
    if (changed_.wait_until(lock, due, [this] { return ending_; })) return;
    passed_.store(true, std::memory_order_release);
    request_.store(true, std::memory_order_relaxed);
}

}  // namespace tarno

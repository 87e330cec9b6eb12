#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tarno {

// A wall-clock limit on a batch run: once the time has passed it marks the
// run as timed out and arms the given request, which the instruction loop
// serves before its next instruction, however tight the program's loop. A
// thread of its own, as the flush timer is, so that SIGALRM stays free to end
// the run like any other signal; the thread takes no asynchronous signals.
// A zero limit starts no thread and never runs out.
class RunDeadline {
public:
    RunDeadline(std::atomic<bool>& request, std::chrono::milliseconds limit);
    ~RunDeadline();
    RunDeadline(const RunDeadline&) = delete;
    RunDeadline& operator=(const RunDeadline&) = delete;

    // The clock starts here rather than at construction: loading is not the run.
    void start();
    bool passed() const { return passed_.load(std::memory_order_acquire); }

private:
    void wait();

    std::atomic<bool>& request_;
    std::chrono::milliseconds limit_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool started_ = false;  // guarded by mutex_
    bool ending_ = false;   // guarded by mutex_
    std::atomic<bool> passed_{false};
    std::thread thread_;
};

}  // namespace tarno

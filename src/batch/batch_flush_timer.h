#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tarno {

// Marks held-back batch output as due about 50 ms after it was armed, and
// arms the given request so that the instruction loop looks. A thread of its
// own rather than SIGALRM, which stays free to end the run like any other
// signal. The thread takes no asynchronous signals.
class FlushTimer {
public:
    explicit FlushTimer(std::atomic<bool>& request);
    ~FlushTimer();
    FlushTimer(const FlushTimer&) = delete;
    FlushTimer& operator=(const FlushTimer&) = delete;

    // Starts the wait unless one runs already.
    void arm();
    // True once after the wait has run out.
    bool takeDue();

private:
    void wait();

    std::atomic<bool>& request_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool armed_ = false;   // guarded by mutex_
    bool ending_ = false;  // guarded by mutex_
    std::atomic<bool> due_{false};
    bool running_ = false;  // the arming side's own
    std::thread thread_;
};

}  // namespace tarno

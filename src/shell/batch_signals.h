#pragma once
#include <atomic>

namespace tarno {

// For the length of a batch run: SIGINT, SIGTERM and SIGHUP end the run at
// the next instruction instead of the process, and a one-shot timer marks
// held-back output as due. Both arm the given request, which the instruction
// loop tests before every instruction. The previous handlers come back when
// the guard goes. Signals the caller's shell ignores stay ignored.
class BatchSignalGuard {
public:
    explicit BatchSignalGuard(std::atomic<bool>& stopRequest);
    ~BatchSignalGuard();
    BatchSignalGuard(const BatchSignalGuard&) = delete;
    BatchSignalGuard& operator=(const BatchSignalGuard&) = delete;

    // The first ending signal caught, 0 for none.
    int caughtSignal() const;
    // A second ending signal: the user will not wait for the output.
    bool givenUp() const;

    // Starts the timer unless it runs already; takeFlushDue() turns true once
    // about 50 ms have passed.
    void armFlushTimer();
    // True once after the timer has run out.
    bool takeFlushDue();
};

}  // namespace tarno

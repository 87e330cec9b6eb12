#pragma once
#include <atomic>

namespace tarno {

// For the length of a batch run: every signal whose default action ends the
// process, apart from those an instruction raises itself (SIGSEGV, SIGBUS,
// SIGILL, SIGFPE, SIGTRAP, SIGSYS, SIGABRT), ends the run at the next
// instruction instead: SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2,
// SIGPIPE, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO, SIGPWR and
// the real-time signals. Each arms the given request, which the instruction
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
};

}  // namespace tarno

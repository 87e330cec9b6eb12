#include "batch/batch_signals.h"

#include <array>
#include <csignal>
#include <cstddef>

namespace tarno {
namespace {

// The real-time signals are added at run time.
constexpr std::array fixedEndingSignals{SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM,
                                        SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,  SIGSTKFLT};
constexpr std::size_t mostSignals = fixedEndingSignals.size() + 64;

// A handler reaches nothing but static storage, so the guard's state is this
// one record; it is written outside the handlers only while none is armed.
struct SignalState {
    std::atomic<bool>* stopRequest = nullptr;
    volatile std::sig_atomic_t caught = 0;
    volatile std::sig_atomic_t count = 0;
    std::array<int, mostSignals> signals{};
    std::size_t signalCount = 0;
    std::array<struct sigaction, mostSignals> previous{};
};

SignalState state;

static_assert(std::atomic<bool>::is_always_lock_free, "the stop request is armed from a signal handler");

void onEndingSignal(int sig) {
    if (state.caught == 0) state.caught = sig;
    if (state.count < 2) state.count = state.count + 1;
    state.stopRequest->store(true, std::memory_order_relaxed);
}

}  // namespace

BatchSignalGuard::BatchSignalGuard(std::atomic<bool>& stopRequest) {
    state.stopRequest = &stopRequest;
    state.caught = 0;
    state.count = 0;
    state.signalCount = 0;
    for (const int sig : fixedEndingSignals) state.signals[state.signalCount++] = sig;
    for (int sig = SIGRTMIN; sig <= SIGRTMAX && state.signalCount < mostSignals; ++sig)
        state.signals[state.signalCount++] = sig;

    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a write blocked on a reader that has stopped reading
    // returns, so that a second signal can give up on it.
    action.sa_handler = onEndingSignal;
    for (std::size_t i = 0; i < state.signalCount; ++i) {
        sigaction(state.signals[i], nullptr, &state.previous[i]);
        if (!(state.previous[i].sa_flags & SA_SIGINFO) && state.previous[i].sa_handler == SIG_IGN) continue;
        sigaction(state.signals[i], &action, nullptr);
    }
}

BatchSignalGuard::~BatchSignalGuard() {
    for (std::size_t i = 0; i < state.signalCount; ++i) sigaction(state.signals[i], &state.previous[i], nullptr);
}

int BatchSignalGuard::caughtSignal() const { return state.caught; }

bool BatchSignalGuard::givenUp() const { return state.count >= 2; }

}  // namespace tarno

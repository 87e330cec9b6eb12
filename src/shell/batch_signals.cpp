#include "shell/batch_signals.h"

#include <sys/time.h>

#include <array>
#include <csignal>

namespace tarno {
namespace {

constexpr std::array endingSignals{SIGINT, SIGTERM, SIGHUP};
constexpr suseconds_t flushDelayMicroseconds = 50'000;

// A handler reaches nothing but static storage, so the guard's state is this
// one record; it is written outside the handlers only while none is armed.
struct SignalState {
    std::atomic<bool>* stopRequest = nullptr;
    volatile std::sig_atomic_t caught = 0;
    volatile std::sig_atomic_t count = 0;
    volatile std::sig_atomic_t flushDue = 0;
    bool timerRunning = false;  // touched only outside the handlers
    std::array<struct sigaction, endingSignals.size()> previous{};
    struct sigaction previousAlarm {};
};

SignalState state;

static_assert(std::atomic<bool>::is_always_lock_free, "the stop request is armed from a signal handler");

void onEndingSignal(int sig) {
    if (state.caught == 0) state.caught = sig;
    if (state.count < 2) state.count = state.count + 1;
    state.stopRequest->store(true, std::memory_order_relaxed);
}

void onAlarm(int) {
    state.flushDue = 1;
    state.stopRequest->store(true, std::memory_order_relaxed);
}

void stopTimer() {
    const itimerval off{};
    ::setitimer(ITIMER_REAL, &off, nullptr);
}

}  // namespace

BatchSignalGuard::BatchSignalGuard(std::atomic<bool>& stopRequest) {
    state.stopRequest = &stopRequest;
    state.caught = 0;
    state.count = 0;
    state.flushDue = 0;
    state.timerRunning = false;

    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a write blocked on a reader that has stopped reading
    // returns, so that a second signal can give up on it.
    action.sa_handler = onEndingSignal;
    for (std::size_t i = 0; i < endingSignals.size(); ++i) {
        sigaction(endingSignals[i], nullptr, &state.previous[i]);
        if (state.previous[i].sa_handler == SIG_IGN) continue;
        sigaction(endingSignals[i], &action, nullptr);
    }
    struct sigaction alarm {};
    sigemptyset(&alarm.sa_mask);
    alarm.sa_handler = onAlarm;
    alarm.sa_flags = SA_RESTART;
    sigaction(SIGALRM, &alarm, &state.previousAlarm);
}

BatchSignalGuard::~BatchSignalGuard() {
    stopTimer();
    sigaction(SIGALRM, &state.previousAlarm, nullptr);
    for (std::size_t i = 0; i < endingSignals.size(); ++i) sigaction(endingSignals[i], &state.previous[i], nullptr);
}

int BatchSignalGuard::caughtSignal() const { return state.caught; }

bool BatchSignalGuard::givenUp() const { return state.count >= 2; }

void BatchSignalGuard::armFlushTimer() {
    if (state.timerRunning) return;
    itimerval once{};
    once.it_value.tv_usec = flushDelayMicroseconds;
    ::setitimer(ITIMER_REAL, &once, nullptr);
    state.timerRunning = true;
}

bool BatchSignalGuard::takeFlushDue() {
    if (state.flushDue == 0) return false;
    state.flushDue = 0;
    state.timerRunning = false;
    return true;
}

}  // namespace tarno

#include "console/terminal_guard.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace tarno::terminalGuard {

namespace {

constexpr std::array guardedSignals{SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// A signal handler can reach nothing but static storage, so this one record
// is global; it is written only while no handler is armed.
struct GuardState {
    volatile std::sig_atomic_t armed = 0;
    int lineFd = -1;
    int outputFd = -1;
    termios saved{};
    std::array<char, 512> bytes{};
    volatile std::sig_atomic_t length = 0;
    std::array<struct sigaction, guardedSignals.size()> previous{};
    bool atexitRegistered = false;
};

GuardState state;

void putBackHandlers() {
    for (std::size_t i = 0; i < guardedSignals.size(); ++i) sigaction(guardedSignals[i], &state.previous[i], nullptr);
}

void onSignal(int sig) {
    restoreNow();
    putBackHandlers();
    // The previous action runs once this handler returns and the signal is unblocked.
    raise(sig);
}

void onExit() { restoreNow(); }

}  // namespace

void arm(int lineFd, int outputFd, const termios& saved) {
    state.lineFd = lineFd;
    state.outputFd = outputFd;
    state.saved = saved;
    state.length = 0;
    struct sigaction action {};
    action.sa_handler = onSignal;
    // A second signal during the restore would otherwise end the program
    // before the line settings are back.
    sigemptyset(&action.sa_mask);
    for (const int sig : guardedSignals) sigaddset(&action.sa_mask, sig);
    for (std::size_t i = 0; i < guardedSignals.size(); ++i) {
        sigaction(guardedSignals[i], nullptr, &state.previous[i]);
        // A signal the user's shell ignores (nohup, a background job) stays ignored.
        if (state.previous[i].sa_handler == SIG_IGN) continue;
        sigaction(guardedSignals[i], &action, nullptr);
    }
    if (!state.atexitRegistered) {
        std::atexit(onExit);
        state.atexitRegistered = true;
    }
    state.armed = 1;
}

void setRestoreBytes(std::string_view bytes) {
    // A signal arriving meanwhile sees no bytes rather than half of them.
    state.length = 0;
    const std::size_t n = std::min(bytes.size(), state.bytes.size());
    std::memcpy(state.bytes.data(), bytes.data(), n);
    // The copy must be complete before a handler can see its length.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    state.length = static_cast<std::sig_atomic_t>(n);
}

void disarm() {
    if (!state.armed) return;
    state.armed = 0;
    putBackHandlers();
}

void restoreNow() {
    if (!state.armed) return;
    state.armed = 0;
    const auto length = static_cast<std::size_t>(state.length);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = write(state.outputFd, state.bytes.data() + done, length - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    tcsetattr(state.lineFd, TCSANOW, &state.saved);
}

}  // namespace tarno::terminalGuard

#include "console/terminal_guard.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace tarno::terminalGuard {

namespace {

// Every signal whose default action ends the program (SIGKILL and SIGSTOP
// cannot be caught); the real-time signals are added at run time.
constexpr std::array fixedSignals{SIGTERM, SIGHUP,  SIGINT,  SIGQUIT, SIGSEGV, SIGABRT,   SIGBUS,  SIGFPE,
                                  SIGILL,  SIGTRAP, SIGSYS,  SIGUSR1, SIGUSR2, SIGALRM,   SIGPIPE, SIGXCPU,
                                  SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT};
constexpr std::size_t mostSignals = fixedSignals.size() + 64;

// A signal handler can reach nothing but static storage, so this one record
// is global; it is written only while no handler is armed.
struct GuardState {
    volatile std::sig_atomic_t armed = 0;
    int lineFd = -1;
    int outputFd = -1;
    termios saved{};
    std::array<char, 512> bytes{};
    volatile std::sig_atomic_t length = 0;
    std::array<int, mostSignals> signals{};
    std::size_t signalCount = 0;
    std::array<struct sigaction, mostSignals> previous{};
    bool atexitRegistered = false;
    // A stack overflow leaves no room on the stack for the handler.
    alignas(16) std::array<std::byte, 64 * 1024> alternateStack{};
};

GuardState state;

void listSignals() {
    state.signalCount = 0;
    for (const int sig : fixedSignals) state.signals[state.signalCount++] = sig;
    for (int sig = SIGRTMIN; sig <= SIGRTMAX && state.signalCount < mostSignals; ++sig) {
        state.signals[state.signalCount++] = sig;
    }
}

void putBackHandlers() {
    for (std::size_t i = 0; i < state.signalCount; ++i) sigaction(state.signals[i], &state.previous[i], nullptr);
}

void onSignal(int sig) {
    restoreNow();
    putBackHandlers();
    // The previous action runs once this handler returns and the signal is unblocked.
    raise(sig);
}

void onExit() { restoreNow(); }

// For the thread that arms; other threads that may overflow (the run loop's)
// bring their own.
void giveAlternateStack() {
    stack_t current{};
    if (sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE)) return;
    stack_t alternate{};
    alternate.ss_sp = state.alternateStack.data();
    alternate.ss_size = state.alternateStack.size();
    sigaltstack(&alternate, nullptr);
}

}  // namespace

void arm(int lineFd, int outputFd, const termios& saved) {
    state.lineFd = lineFd;
    state.outputFd = outputFd;
    state.saved = saved;
    state.length = 0;
    listSignals();
    struct sigaction action {};
    action.sa_handler = onSignal;
    action.sa_flags = SA_ONSTACK;
    giveAlternateStack();
    // A second signal during the restore would otherwise end the program
    // before the line settings are back.
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < state.signalCount; ++i) sigaddset(&action.sa_mask, state.signals[i]);
    for (std::size_t i = 0; i < state.signalCount; ++i) {
        sigaction(state.signals[i], nullptr, &state.previous[i]);
        // A signal the user's shell ignores (nohup, a background job) stays ignored.
        if (!(state.previous[i].sa_flags & SA_SIGINFO) && state.previous[i].sa_handler == SIG_IGN) continue;
        sigaction(state.signals[i], &action, nullptr);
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

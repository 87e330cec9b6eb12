#include "io/line_restore.h"

// termios2, as the devices are programmed: it holds any rate as a number, so
// that a line found at 28 800 baud goes back to 28 800.
#include <asm/termbits.h>
#include <signal.h>
#include <sys/ioctl.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>

namespace tarno::lineRestore {
namespace {

constexpr std::size_t slotCount = 4;  // COM1 and COM2, and room to spare

struct Slot {
    volatile std::sig_atomic_t used = 0;
    int fd = -1;
    struct termios2 saved {};
};

// The signals whose default action ends the program, by number; the rest
// (children, window changes, stops and continues) are left alone.
bool endsProgram(int sig) {
    switch (sig) {
        case SIGKILL:
        case SIGSTOP:
        case SIGCHLD:
        case SIGCONT:
        case SIGTSTP:
        case SIGTTIN:
        case SIGTTOU:
        case SIGURG:
        case SIGWINCH: return false;
        default: return true;
    }
}

constexpr int highestSignal = 64;

// A signal handler reaches nothing but static storage, so this record is
// global. A slot's settings are complete before it is marked used.
struct RestoreState {
    std::array<Slot, slotCount> slots{};
    std::array<struct sigaction, highestSignal + 1> previous{};
    bool armed = false;
};

RestoreState state;

void onSignal(int sig) {
    restoreAll();
    // The previous action runs once this handler returns and the signal is unblocked.
    sigaction(sig, &state.previous[static_cast<std::size_t>(sig)], nullptr);
    raise(sig);
}

void onExit() { restoreAll(); }

}  // namespace

int remember(int fd) {
    for (std::size_t i = 0; i < state.slots.size(); ++i) {
        Slot& slot = state.slots[i];
        if (slot.used) continue;
        if (::ioctl(fd, TCGETS2, &slot.saved) != 0) return -1;
        slot.fd = fd;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        slot.used = 1;
        return static_cast<int>(i);
    }
    return -1;
}

void restore(int slot) {
    if (slot < 0 || static_cast<std::size_t>(slot) >= state.slots.size()) return;
    Slot& s = state.slots[static_cast<std::size_t>(slot)];
    if (!s.used) return;
    ::ioctl(s.fd, TCSETS2, &s.saved);
    s.used = 0;
}

void restoreAll() {
    // ioctl is the system call itself, as tcsetattr is: nothing here takes a lock.
    for (Slot& slot : state.slots)
        if (slot.used) ::ioctl(slot.fd, TCSETS2, &slot.saved);
}

void armSignals() {
    if (state.armed) return;
    state.armed = true;
    struct sigaction action {};
    action.sa_handler = onSignal;
    // On the alternate stack where there is one: a stack overflow must still get here.
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int sig = 1; sig <= highestSignal; ++sig)
        if (endsProgram(sig)) sigaddset(&action.sa_mask, sig);
    for (int sig = 1; sig <= highestSignal; ++sig) {
        if (!endsProgram(sig)) continue;
        auto& previous = state.previous[static_cast<std::size_t>(sig)];
        // Numbers the system keeps for itself (the threads library's) refuse this.
        if (sigaction(sig, nullptr, &previous) != 0) continue;
        // Ignored stays ignored. A handler there already (a sanitizer's) is
        // what the signal goes on to once the lines are back.
        if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_IGN) continue;
        sigaction(sig, &action, nullptr);
    }
    std::atexit(onExit);
}

}  // namespace tarno::lineRestore

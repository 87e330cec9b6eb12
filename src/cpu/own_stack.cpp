#include "cpu/own_stack.h"

#include <pthread.h>
#include <signal.h>

#include <array>
#include <exception>
#include <memory>
#include <system_error>

namespace tarno {
namespace {

// Enough for a handler and the register state the host saves with it.
constexpr std::size_t alternateStackBytes = 64 * 1024;

// Raised by the instruction that faults, on the thread that ran it: holding
// them back would have the kernel end the process without a handler.
constexpr std::array synchronousSignals{SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS};

struct Call {
    const std::function<void()>& work;
    sigset_t callerMask;
    std::unique_ptr<std::byte[]> alternateStack;
    std::exception_ptr failure;
};

void* runCall(void* argument) {
    Call& call = *static_cast<Call*>(argument);
    stack_t alternate{};
    alternate.ss_sp = call.alternateStack.get();
    alternate.ss_size = alternateStackBytes;
    sigaltstack(&alternate, nullptr);
    pthread_sigmask(SIG_SETMASK, &call.callerMask, nullptr);
    try {
        call.work();
    } catch (...) {
        call.failure = std::current_exception();
    }
    // A signal from here on waits for the caller, before the alternate stack goes.
    const sigset_t all = asynchronousSignals();
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    alternate.ss_flags = SS_DISABLE;
    sigaltstack(&alternate, nullptr);
    return nullptr;
}

}  // namespace

sigset_t asynchronousSignals() {
    sigset_t set;
    sigfillset(&set);
    for (const int sig : synchronousSignals) sigdelset(&set, sig);
    return set;
}

std::thread startHelperThread(std::function<void()> body) {
    const sigset_t all = asynchronousSignals();
    sigset_t previous;
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    try {
        std::thread thread(std::move(body));
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        return thread;
    } catch (...) {
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        throw;
    }
}

void callOnOwnStack(std::size_t stackBytes, const std::function<void()>& work) {
    Call call{work, {}, std::make_unique<std::byte[]>(alternateStackBytes), {}};
    const sigset_t asynchronous = asynchronousSignals();
    // The thread starts with the caller's signals held back and lets them
    // through once its alternate stack is in place.
    pthread_sigmask(SIG_BLOCK, &asynchronous, &call.callerMask);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    int error = pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_t thread{};
    if (error == 0) error = pthread_create(&thread, &attributes, runCall, &call);
    pthread_attr_destroy(&attributes);
    if (error == 0) pthread_join(thread, nullptr);
    pthread_sigmask(SIG_SETMASK, &call.callerMask, nullptr);
    if (error != 0) throw std::system_error(error, std::generic_category(), "no thread to run the program on");
    if (call.failure) std::rethrow_exception(call.failure);
}

}  // namespace tarno

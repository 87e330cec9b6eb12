// The full-speed loop on a stack of its own: what its caller needs, and what
// the call-outs of a run still see of the signals.
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <thread>

#include "cpu/cycle.h"
#include "machine_image.h"
#include "support/stack_overflow.h"

namespace tarno::test {
namespace {

// 0000 INC A; 0001 SJMP 0000: a run that only its count ends.
std::unique_ptr<Machine> countingMachine() {
    auto m = std::make_unique<Machine>();
    resetProcessor(*m);
    loadCode(*m, 0x0000, {0x04, 0x80, 0xFD});
    return m;
}

// A run whose key poll, at its first instruction, does what the test asks.
RunResult runWithPoll(Machine& m, std::function<bool()> poll, uint64_t count = 200'000) {
    m.hooks.keyboardPoll = std::move(poll);
    beginRun(m);
    m.keyRequest.store(true, std::memory_order_relaxed);
    const RunResult result = runInstructions(m, RunLimits{count, {}, false});
    endRun(m);
    m.hooks.keyboardPoll = nullptr;
    return result;
}

void* runOnSmallStack(void*) {
    auto m = countingMachine();
    const RunResult result = runInstructions(*m, RunLimits{200'000, {}, false});
    return reinterpret_cast<void*>(result.stop == RunStop::Count && result.executed == 200'000);
}

// As under ulimit -s 256: the run must fit whatever stack its caller has.
TEST(OwnStack, ARunNeedsLittleOfItsCallersStack) {
    EXPECT_EXIT(
        {
            pthread_attr_t attributes;
            pthread_attr_init(&attributes);
            pthread_attr_setstacksize(&attributes, 256 * 1024);
            pthread_t thread;
            if (pthread_create(&thread, &attributes, runOnSmallStack, nullptr) != 0) _exit(2);
            void* counted = nullptr;
            pthread_join(thread, &counted);
            _exit(counted != nullptr ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

volatile sig_atomic_t user1Caught = 0;
void onUser1(int) { user1Caught = 1; }

// A signal sent to the process during a run reaches the call-out that waits,
// as it did when the run was on the caller's thread: a batch run's write to a
// stalled reader must be given up on a second SIGINT.
TEST(OwnStack, ASignalInterruptsTheCallOutThatWaits) {
    struct sigaction action {}, previous{};
    action.sa_handler = onUser1;  // no SA_RESTART: the wait ends with EINTR
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
    sigset_t user2, callerMask;
    sigemptyset(&user2);
    sigaddset(&user2, SIGUSR2);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &user2, &callerMask), 0);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    user1Caught = 0;

    auto m = countingMachine();
    int waitResult = 0, waitError = 0;
    bool user1Blocked = true, user2Blocked = false;
    std::thread sender;
    runWithPoll(*m, [&] {
        sigset_t mask;
        pthread_sigmask(SIG_SETMASK, nullptr, &mask);
        user1Blocked = sigismember(&mask, SIGUSR1) == 1;
        user2Blocked = sigismember(&mask, SIGUSR2) == 1;
        sender = std::thread([] {
            sigset_t all;
            sigfillset(&all);
            pthread_sigmask(SIG_SETMASK, &all, nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            kill(getpid(), SIGUSR1);
        });
        pollfd never{fds[0], POLLIN, 0};
        waitResult = ::poll(&never, 1, 10'000);
        waitError = errno;
        return false;
    });
    sender.join();
    EXPECT_EQ(waitResult, -1) << "the wait ran its full time";
    EXPECT_EQ(waitError, EINTR);
    EXPECT_EQ(user1Caught, 1);
    EXPECT_FALSE(user1Blocked);
    EXPECT_TRUE(user2Blocked) << "the call-out has the caller's signal mask";

    sigset_t after;
    pthread_sigmask(SIG_SETMASK, &callerMask, &after);
    EXPECT_EQ(sigismember(&after, SIGUSR1), 0) << "the caller's own mask is back";
    EXPECT_EQ(sigismember(&after, SIGUSR2), 1);
    sigaction(SIGUSR1, &previous, nullptr);
    close(fds[0]);
    close(fds[1]);
}

TEST(OwnStack, AnExceptionOfACallOutComesOutOfTheRun) {
    auto m = countingMachine();
    EXPECT_THROW(runWithPoll(*m, []() -> bool { throw std::runtime_error("the poll failed"); }), std::runtime_error);
    EXPECT_EQ(runInstructions(*m, RunLimits{10, {}, false}).stop, RunStop::Count) << "the next run goes on as usual";
}

void onOverflow(int) {
    stack_t current{};
    sigaltstack(nullptr, &current);
    _exit((current.ss_flags & SS_ONSTACK) ? 42 : 43);
}

// The terminal's crash handlers run on an alternate stack: the run's thread
// has one too, so that a stack overflow there still gives the terminal back.
TEST(OwnStack, ACrashHandlerRunsOnTheAlternateStackOfTheRun) {
    EXPECT_EXIT(
        {
            struct sigaction action {};
            action.sa_handler = onOverflow;
            action.sa_flags = SA_ONSTACK;
            sigemptyset(&action.sa_mask);
            sigaction(SIGSEGV, &action, nullptr);
            auto m = countingMachine();
            runWithPoll(*m, [] { return overflowStack(0) == 0; });
            _exit(1);
        },
        ::testing::ExitedWithCode(42), "");
}

}  // namespace
}  // namespace tarno::test

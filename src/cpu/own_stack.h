#pragma once
#include <signal.h>

#include <cstddef>
#include <functional>
#include <thread>

namespace tarno {

// What the full-speed loop is given (run_loop.cpp's page: the stack).
inline constexpr std::size_t runStackBytes = std::size_t{8} << 20;

// Every signal but those an instruction raises itself (SEGV, BUS, ILL, FPE,
// TRAP, SYS): a helper thread holds these back, so that the signals meant for
// the run reach the thread that runs it. The fault signals stay open on every
// thread: blocked, they would end the process without their handlers.
sigset_t asynchronousSignals();

// A helper thread running body with the asynchronous signals held back from
// its first instruction (a thread takes the mask it is started with); the
// caller's mask is as it was afterwards, whether or not the thread starts.
std::thread startHelperThread(std::function<void()> body);

// Calls work on a thread of its own whose stack holds stackBytes, whatever
// the process's stack limit (a thread's stack is not bound by it), and waits
// for it; an exception it throws comes out here. The thread takes the
// caller's signal mask and an alternate signal stack of its own, so that
// signal handlers, the crash handlers on a stack overflow among them, run on
// it as they would have on the caller; the caller holds back the asynchronous
// signals while it waits, so that they reach the thread, interrupting what it
// waits in, as they would have reached the caller. Throws std::system_error
// when no thread can be made.
void callOnOwnStack(std::size_t stackBytes, const std::function<void()>& work);

}  // namespace tarno

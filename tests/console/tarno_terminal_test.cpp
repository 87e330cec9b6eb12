// The real program on a pseudo-terminal: how it leaves the terminal when a
// signal ends it, and which terminals it refuses.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "pty_child.h"

namespace tarno {
namespace {

using pty::PtyChild;

constexpr std::string_view leaveAlternate = "\x1b[?1049l";
constexpr std::string_view showCursor = "\x1b[?25h";
constexpr std::string_view bannerTitle = ">>> TARNO <<<";

// Runs in the forked child. Standard error joins the terminal so that messages also reach
// child.output(). execl keeps the pid, so a signal sent to child.pid() hits the program itself; it
// returns only on failure, and 91 then differs from PtyChild's own 90.
[[noreturn]] void runTarno() {
    dup2(STDOUT_FILENO, STDERR_FILENO);
    execl(TARNO_BINARY, TARNO_BINARY, static_cast<char*>(nullptr));
    _exit(91);
}

struct SignalCase {
    const char* name;
    int signal;
};

// GoogleTest finds PrintTo through the argument's namespace and shows its text for the parameter
// in failure messages.
void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class SignalEndingTarno : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SignalEndingTarno, GivesTheTerminalBackFirst) {
    const int sig = GetParam().signal;
    PtyChild child([](int) { runTarno(); });
    ASSERT_TRUE(child.started());
    // Once the banner is out, the program is already drawing when the signal comes. The later
    // searches start at its position, so a sequence sent before it does not count.
    const std::size_t banner = child.waitForOutput(bannerTitle);
    ASSERT_NE(banner, std::string::npos) << child.output();
    kill(child.pid(), sig);
    const int status = child.finish();
    // The program has to die of the signal itself, not exit with a code. finish() gives -1 when
    // time runs out, which fails here too.
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), sig);
    const std::string& out = child.output();
    EXPECT_NE(out.find(showCursor, banner), std::string::npos) << "the cursor stayed hidden";
    EXPECT_NE(out.find(leaveAlternate, banner), std::string::npos) << "the alternate screen stayed";
    // On Linux the master side reports the line settings the slave was left with, and they can
    // still be read after the child has ended.
    termios line{};
    ASSERT_EQ(tcgetattr(child.master(), &line), 0);
    EXPECT_TRUE(line.c_lflag & ICANON) << "the line stayed raw";
    EXPECT_TRUE(line.c_lflag & ECHO);
    EXPECT_TRUE(line.c_lflag & ISIG);
    EXPECT_TRUE(line.c_iflag & ICRNL);
}

INSTANTIATE_TEST_SUITE_P(
    Tarno, SignalEndingTarno,
    ::testing::Values(SignalCase{"Term", SIGTERM}, SignalCase{"Hangup", SIGHUP}, SignalCase{"User1", SIGUSR1},
                      SignalCase{"User2", SIGUSR2}, SignalCase{"Alarm", SIGALRM}, SignalCase{"Pipe", SIGPIPE},
                      SignalCase{"CpuLimit", SIGXCPU}, SignalCase{"FileSizeLimit", SIGXFSZ},
                      SignalCase{"VirtualAlarm", SIGVTALRM}, SignalCase{"Profiling", SIGPROF},
                      SignalCase{"Trap", SIGTRAP}, SignalCase{"BadSystemCall", SIGSYS}, SignalCase{"Poll", SIGIO},
                      SignalCase{"Power", SIGPWR}, SignalCase{"RealTimeFirst", SIGRTMIN},
                      SignalCase{"RealTimeLast", SIGRTMAX}),
    [](const auto& info) { return std::string(info.param.name); });

// A G run under a small stack limit (ulimit -s 600), ended from the run menu,
// and then TARNO itself: the run loop's tables once overflowed such a stack.
TEST(TarnoRun, GoesOnUnderASmallStackLimit) {
    PtyChild child([](int) {
        // 600 * 1024 is 614400 bytes, the 600 KiB of ulimit -s 600. The limit is set in the child
        // before execl because it carries over into the new program.
        const rlimit small{600 * 1024, RLIM_INFINITY};
        setrlimit(RLIMIT_STACK, &small);
        dup2(STDOUT_FILENO, STDERR_FILENO);
        execl(TARNO_BINARY, TARNO_BINARY, TARNO_SOURCE_DIR "/examples/count.hex", static_cast<char*>(nullptr));
        _exit(91);
    });
    ASSERT_TRUE(child.started());
    std::size_t at = child.waitForOutput(bannerTitle);
    ASSERT_NE(at, std::string::npos) << child.output();
    // Each search starts at the previous match, so text from an earlier screen cannot satisfy a
    // later step. On failure at becomes npos, and the ASSERT around the call ends the test before
    // it is used again.
    const auto step = [&](std::string_view keys, std::string_view wanted) {
        child.type(keys);
        at = child.waitForOutput(wanted, at);
        return at != std::string::npos;
    };
    ASSERT_TRUE(step("x", "Press F1 for help"));
    ASSERT_TRUE(step("g", "Execute how many instructions"));
    ASSERT_TRUE(step("\r", "Executing at"));
    // Only a run loop that is still alive can answer Escape with its menu; had the program died,
    // the search would fail.
    ASSERT_TRUE(step("\x1b", "End simulation")) << "the run did not go on";
    ASSERT_TRUE(step("\r", "Stopped at"));
    ASSERT_TRUE(step("\x1b", "Terminate TARNO"));
    child.type("y");
    const int status = child.finish();
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

struct TerminalTypeCase {
    const char* name;
    const char* term;  // null: TERM unset
};

void PrintTo(const TerminalTypeCase& c, std::ostream* os) { *os << c.name; }

class RefusedTerminal : public ::testing::TestWithParam<TerminalTypeCase> {};

// A terminal that cannot address the cursor or clear the screen gets the
// same one line as an unknown type, and nothing is drawn on it.
TEST_P(RefusedTerminal, EndsTarnoWithOneLineAndStatusOne) {
    const char* term = GetParam().term;
    PtyChild child([term](int) {
        // PtyChild has already set TERM to xterm-256color, so the override belongs here, after
        // that and before the exec.
        if (term) setenv("TERM", term, 1);
        else unsetenv("TERM");
        runTarno();
    });
    ASSERT_TRUE(child.started());
    const int status = child.finish();
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // Comparing the whole output also proves that nothing was drawn. The terminal's output
    // processing turns a newline into \r\n.
    EXPECT_EQ(child.output(), "tarno: TARNO cannot drive this terminal type\r\n");
}

INSTANTIATE_TEST_SUITE_P(Tarno, RefusedTerminal,
                         ::testing::Values(TerminalTypeCase{"Dumb", "dumb"},
                                           TerminalTypeCase{"Unknown", "no-such-terminal"},
                                           TerminalTypeCase{"Unset", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarno

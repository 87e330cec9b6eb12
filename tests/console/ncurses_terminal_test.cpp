// The ncurses backend on a pseudo-terminal: a child process owns the terminal
// and reports what it read through a pipe, while the test plays the user's
// terminal emulator on the master side.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "console/keys.h"
#include "console/ncurses_terminal.h"
#include "console/screen.h"

namespace tarno {
namespace {

class PtyChild {
public:
    // Runs body in a child whose standard input and output are the slave side,
    // opened once for both or, with separateStreams, read-only and write-only
    // as a shell does for "tarno </dev/tty >/dev/tty".
    explicit PtyChild(const std::function<void(int report)>& body, bool separateStreams = false) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        ioctl(master_, TIOCSWINSZ, &size);
        const std::string slaveName = ptsname(master_);
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(master_);
            close(pipeFds[0]);
            setsid();
            if (separateStreams) {
                const int input = open(slaveName.c_str(), O_RDONLY);
                const int output = open(slaveName.c_str(), O_WRONLY);
                if (input < 0 || output < 0) _exit(90);
                dup2(input, STDIN_FILENO);
                dup2(output, STDOUT_FILENO);
                if (input > STDOUT_FILENO) close(input);
                if (output > STDOUT_FILENO) close(output);
            } else {
                const int slave = open(slaveName.c_str(), O_RDWR);
                if (slave < 0) _exit(90);
                dup2(slave, STDIN_FILENO);
                dup2(slave, STDOUT_FILENO);
                if (slave > STDOUT_FILENO) close(slave);
            }
            setenv("TERM", "xterm-256color", 1);
            setenv("LANG", "C.UTF-8", 1);
            unsetenv("NO_COLOR");
            alarm(20);  // a child that lost its way must not outlive the test
            body(pipeFds[1]);
            _exit(0);
        }
        close(pipeFds[1]);
        report_ = pipeFds[0];
    }

    ~PtyChild() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
        if (report_ >= 0) close(report_);
    }

    bool started() const { return pid_ > 0; }

    void type(std::string_view bytes) { (void)!write(master_, bytes.data(), bytes.size()); }

    // Collects terminal output until `count` reports have come, or the child ended.
    std::vector<int> waitForReports(std::size_t count) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (reports_.size() < count && std::chrono::steady_clock::now() < limit) {
            if (!pump(100)) break;
        }
        return reports_;
    }

    // Collects terminal output until it holds text after position from; gives its position.
    std::size_t waitForOutput(std::string_view text, std::size_t from = 0) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (output_.find(text, from) == std::string::npos && std::chrono::steady_clock::now() < limit) {
            if (!pump(100)) break;
        }
        return output_.find(text, from);
    }

    // Waits for the child to end, collecting the rest of its output; gives the wait status.
    int finish() {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int status = 0;
        while (std::chrono::steady_clock::now() < limit) {
            pump(50);
            const pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                reaped_ = true;
                while (pump(0)) {
                }
                return status;
            }
        }
        return -1;
    }

    const std::string& output() const { return output_; }
    int master() const { return master_; }
    pid_t pid() const { return pid_; }

private:
    // One round of reading; false once both the terminal and the pipe are closed.
    bool pump(int timeoutMs) {
        pollfd fds[2] = {{master_, POLLIN, 0}, {report_, POLLIN, 0}};
        if (poll(fds, 2, timeoutMs) <= 0) return !masterClosed_ || !reportClosed_;
        char buffer[4096];
        if (!masterClosed_ && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n > 0) output_.append(buffer, static_cast<std::size_t>(n));
            else masterClosed_ = true;
        }
        if (!reportClosed_ && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            int value = 0;
            const ssize_t n = read(report_, &value, sizeof value);
            if (n == static_cast<ssize_t>(sizeof value)) reports_.push_back(value);
            else reportClosed_ = true;
        }
        return !masterClosed_ || !reportClosed_;
    }

    int master_ = -1;
    int report_ = -1;
    pid_t pid_ = -1;
    bool reaped_ = false;
    bool masterClosed_ = false;
    bool reportClosed_ = false;
    std::string output_;
    std::vector<int> reports_;
};

void report(int fd, int value) { (void)!write(fd, &value, sizeof value); }

Screen greeting() {
    Screen s;
    const std::string_view text = "HELLO";
    for (std::size_t i = 0; i < text.size(); ++i) s.at(static_cast<int>(i), 0) = Cell{static_cast<uint8_t>(text[i]), 0x17};
    s.at(10, 2) = Cell{0x01, 0x70};  // the smiling face
    s.at(11, 2) = Cell{0x1B, 0x70};  // an escape byte on the screen is a glyph, not a sequence
    return s;
}

constexpr std::string_view enterAlternate = "\x1b[?1049h";
constexpr std::string_view leaveAlternate = "\x1b[?1049l";

TEST(NcursesTerminal, DrawsOnTheAlternateScreenAndGivesTheScreenBack) {
    PtyChild child([](int fd) {
        NcursesTerminal terminal;
        terminal.show(greeting());
        report(fd, terminal.monochrome() ? 1 : 0);
    });
    ASSERT_TRUE(child.started());
    const int status = child.finish();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string& out = child.output();
    const auto enter = out.find(enterAlternate);
    const auto hello = out.find("HELLO");
    const auto leave = out.rfind(leaveAlternate);
    ASSERT_NE(enter, std::string::npos);
    ASSERT_NE(hello, std::string::npos);
    ASSERT_NE(leave, std::string::npos);
    EXPECT_LT(enter, hello);
    EXPECT_LT(hello, leave);
    EXPECT_NE(out.find("\xe2\x98\xba\xe2\x86\x90"), std::string::npos);  // ☺←
    EXPECT_EQ(child.waitForReports(1), std::vector<int>{0});
}

TEST(NcursesTerminal, DecodesKeysAndTellsEscAloneFromASequence) {
    PtyChild child([](int fd) {
        NcursesTerminal terminal;
        terminal.show(greeting());
        report(fd, -1000);  // ready
        for (int i = 0; i < 6; ++i) report(fd, terminal.readKey(-1));
    });
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.waitForReports(1).size(), 1u);
    child.type("\x1b[A\x1bOP\x1b[5;5~x");
    ASSERT_EQ(child.waitForReports(5).size(), 5u);
    // Esc on its own: nothing follows until the key has been reported.
    child.type("\x1b");
    ASSERT_EQ(child.waitForReports(6).size(), 6u);
    child.type("\r");
    const std::vector<int> keys = child.waitForReports(7);
    EXPECT_EQ(keys, (std::vector<int>{-1000, key::Up, key::F1, key::CtrlPgUp, 'x', key::Esc, key::Enter}));
    const int status = child.finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(NcursesTerminal, AKeyWaitWithALimitEndsWithoutAKey) {
    PtyChild child([](int fd) {
        NcursesTerminal terminal;
        report(fd, terminal.readKey(30));
        report(fd, terminal.readKey(0));
    });
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.waitForReports(2), (std::vector<int>{key::None, key::None}));
    child.finish();
}

void resize(int master, unsigned short rows, unsigned short columns) {
    winsize size{};
    size.ws_row = rows;
    size.ws_col = columns;
    ioctl(master, TIOCSWINSZ, &size);
}

TEST(NcursesTerminal, ATooSmallTerminalShowsANoticeUntilItIsLargeEnough) {
    PtyChild child([](int fd) {
        NcursesTerminal terminal;
        terminal.show(greeting());
        report(fd, 1);
        report(fd, terminal.readKey(-1));
        report(fd, terminal.readKey(-1));
    });
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.waitForReports(1).size(), 1u);
    resize(child.master(), 20, 60);
    kill(child.pid(), SIGWINCH);  // the kernel sends it too; once more does no harm
    child.type("a");
    ASSERT_EQ(child.waitForReports(2).size(), 2u);
    const std::size_t noticeAt = child.waitForOutput("TARNO needs a terminal of at least 80x25");
    ASSERT_NE(noticeAt, std::string::npos);
    resize(child.master(), 30, 100);
    kill(child.pid(), SIGWINCH);
    child.type("b");
    EXPECT_EQ(child.waitForReports(3), (std::vector<int>{1, 'a', 'b'}));
    // The whole screen is drawn again once there is room.
    EXPECT_NE(child.waitForOutput("HELLO", noticeAt), std::string::npos) << child.output().substr(noticeAt);
    child.finish();
}

struct DeathCase {
    const char* name;
    int signal;
    bool fromOutside;
};

class SignalRestores : public ::testing::TestWithParam<DeathCase> {};

TEST_P(SignalRestores, TheTerminalBeforeTheProgramEnds) {
    const DeathCase c = GetParam();
    PtyChild child([c](int fd) {
        NcursesTerminal terminal;
        terminal.show(greeting());
        report(fd, 1);
        if (!c.fromOutside) std::abort();
        for (;;) terminal.readKey(-1);
    });
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.waitForReports(1).size(), 1u);
    if (c.fromOutside) kill(child.pid(), c.signal);
    const int status = child.finish();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), c.signal);
    const std::string& out = child.output();
    const auto hello = out.find("HELLO");
    ASSERT_NE(hello, std::string::npos);
    EXPECT_NE(out.find(leaveAlternate, hello), std::string::npos);
    termios line{};
    ASSERT_EQ(tcgetattr(child.master(), &line), 0);
    EXPECT_TRUE(line.c_lflag & ICANON);
    EXPECT_TRUE(line.c_lflag & ECHO);
    EXPECT_TRUE(line.c_lflag & ISIG);
}

TEST(NcursesTerminal, ASignalLeavesTheAlternateScreenWhenInputIsReadOnly) {
    PtyChild child(
        [](int fd) {
            NcursesTerminal terminal;
            terminal.show(greeting());
            report(fd, 1);
            for (;;) terminal.readKey(-1);
        },
        true);
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.waitForReports(1).size(), 1u);
    kill(child.pid(), SIGTERM);
    const int status = child.finish();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    const std::string& out = child.output();
    const auto hello = out.find("HELLO");
    ASSERT_NE(hello, std::string::npos);
    EXPECT_NE(out.find(leaveAlternate, hello), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(NcursesTerminal, SignalRestores,
                         ::testing::Values(DeathCase{"Term", SIGTERM, true}, DeathCase{"Hangup", SIGHUP, true},
                                           DeathCase{"Interrupt", SIGINT, true}, DeathCase{"Abort", SIGABRT, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarno

#pragma once
// A child process on a pseudo-terminal: the child owns the terminal and may
// report values through a pipe, while the test plays the user's terminal
// emulator on the master side.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "support/patience.h"

namespace tarno::pty {

class PtyChild {
public:
    // How long the waits below go on at the most (support/patience.h).
    static constexpr std::chrono::seconds patience = test::patience;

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
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            setenv("TERM", "xterm-256color", 1);
            setenv("LANG", "C.UTF-8", 1);
            unsetenv("NO_COLOR");
            // A child that lost its way must not outlive the test.
            alarm(static_cast<unsigned>(patience.count()) + 60);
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
        const auto limit = std::chrono::steady_clock::now() + patience;
        while (reports_.size() < count && std::chrono::steady_clock::now() < limit) {
            if (!pump(100)) break;
        }
        return reports_;
    }

    // Collects terminal output until it holds text after position from; gives its position.
    std::size_t waitForOutput(std::string_view text, std::size_t from = 0) {
        const auto limit = std::chrono::steady_clock::now() + patience;
        while (output_.find(text, from) == std::string::npos && std::chrono::steady_clock::now() < limit) {
            if (!pump(100)) break;
        }
        return output_.find(text, from);
    }

    // Waits for the child to end, collecting the rest of its output; gives the wait status.
    int finish() {
        const auto limit = std::chrono::steady_clock::now() + patience;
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

inline void report(int fd, int value) { (void)!write(fd, &value, sizeof value); }

inline void resize(int master, unsigned short rows, unsigned short columns) {
    winsize size{};
    size.ws_row = rows;
    size.ws_col = columns;
    ioctl(master, TIOCSWINSZ, &size);
}

}  // namespace tarno::pty

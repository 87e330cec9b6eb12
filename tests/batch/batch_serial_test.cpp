// Batch mode on serial devices: the simulated serial port on a pseudo-terminal
// that TARNO makes, the hardware link to a fake target, and devices that
// cannot be opened.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>

#include "../io/hex_records.h"
#include "support/patience.h"
#include "support/pseudo_terminal.h"
#include "support/scratch_directory.h"

namespace tarno::test {
namespace {

const int patienceMs = static_cast<int>(std::chrono::milliseconds(patience).count());

// Echoes every byte it receives; stops on the undefined opcode after echoing a CR.
constexpr uint8_t echoUntilReturn[] = {
    0x30, 0x98, 0xFD,  // 0000 JNB RI,0000
    0xC2, 0x98,        // 0003 CLR RI
    0xE5, 0x99,        // 0005 MOV A,SBUF
    0xC2, 0x99,        // 0007 CLR TI
    0xF5, 0x99,        // 0009 MOV SBUF,A
    0x30, 0x99, 0xFD,  // 000B JNB TI,000B
    0xB4, 0x0D, 0xEF,  // 000E CJNE A,#0D,0000
    0xA5,              // 0011
};

std::string readText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

struct Ended {
    int status = -1;  // the exit status, -1 when it did not exit
    std::string out;
    std::string err;
};

// TARNO in batch mode to its end, standard input on /dev/null, output and
// reports in files; the descriptor closed is closed for it. Meanwhile, every
// 20 ms, the test does its part; TARNO is killed after 10 s.
Ended runToEnd(const ScratchDirectory& dir, std::vector<std::string> args, int closed,
               const std::function<void()>& meanwhile) {
    const std::string outPath = (dir / "out.txt").string(), errPath = (dir / "err.txt").string();
    const pid_t child = ::fork();
    if (child == 0) {
        const int devNull = ::open("/dev/null", O_RDONLY);
        ::dup2(devNull, STDIN_FILENO);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, STDOUT_FILENO);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(err, STDERR_FILENO);
        // Nothing of the test's own, the far ends of its lines among them.
        ::close_range(3, ~0U, 0);
        if (closed >= 0) ::close(closed);
        std::vector<char*> argv{const_cast<char*>(TARNO_BINARY)};
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        ::execv(TARNO_BINARY, argv.data());
        ::_exit(127);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (child > 0 && ::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "tarno did not end";
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            break;
        }
        meanwhile();
        std::this_thread::sleep_for(20ms);
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(outPath), readText(errPath)};
}

// TARNO started in batch mode with its standard error on a pipe.
class BatchProcess {
public:
    explicit BatchProcess(std::vector<std::string> args) {
        int errPipe[2];
        if (::pipe(errPipe) != 0) throw std::runtime_error("pipe");
        child_ = ::fork();
        if (child_ == 0) {
            ::dup2(errPipe[1], STDERR_FILENO);
            const int devNull = ::open("/dev/null", O_RDWR);
            ::dup2(devNull, STDIN_FILENO);
            ::dup2(devNull, STDOUT_FILENO);
            ::close(errPipe[0]);
            std::vector<char*> argv{const_cast<char*>(TARNO_BINARY)};
            for (auto& arg : args) argv.push_back(arg.data());
            argv.push_back(nullptr);
            ::execv(TARNO_BINARY, argv.data());
            ::_exit(127);
        }
        ::close(errPipe[1]);
        err_ = errPipe[0];
    }
    ~BatchProcess() {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            wait();
        }
        ::close(err_);
    }
    // One line of standard error, waiting for it as long as patience.
    std::string errorLine() {
        std::string line;
        char c;
        while (true) {
            pollfd p{err_, POLLIN, 0};
            if (::poll(&p, 1, patienceMs) <= 0 || ::read(err_, &c, 1) != 1 || c == '\n') return line;
            line += c;
        }
    }
    int wait() {
        int status = 0;
        const auto giveUp = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < giveUp) {
            if (::waitpid(child_, &status, WNOHANG) == child_) {
                child_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(10ms);
        }
        return -2;
    }

private:
    pid_t child_ = -1;
    int err_ = -1;
};

class BatchSerial : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(TARNO_BINARY)) GTEST_SKIP() << "no tarno binary at " TARNO_BINARY;
    }
    std::string program(std::span<const uint8_t> bytes) { return dir.write("prog.hex", intelHex(0x0000, bytes)); }
    ScratchDirectory dir{"batch-serial"};
};

TEST_F(BatchSerial, PseudoTerminalIsNamedAndCarriesTheProgramsEcho) {
    BatchProcess tarno({"--batch", program(echoUntilReturn), "--com1", "pty"});
    EXPECT_NE(tarno.errorLine().find("bytes loaded"), std::string::npos);
    const std::string announced = tarno.errorLine();
    const std::string prefix = "COM1 is the pseudo-terminal ";
    ASSERT_EQ(announced.rfind(prefix, 0), 0u) << announced;
    const std::string name = announced.substr(prefix.size());

    const int fd = ::open(name.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0) << name;
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
    const std::string typed = "hello, 8051\r";
    ASSERT_EQ(::write(fd, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    std::string echoed;
    while (echoed.size() < typed.size()) {
        pollfd p{fd, POLLIN, 0};
        char c;
        if (::poll(&p, 1, patienceMs) <= 0 || ::read(fd, &c, 1) != 1) break;
        echoed += c;
    }
    EXPECT_EQ(echoed, typed);
    EXPECT_EQ(tarno.errorLine().rfind("Stopped at 0011 after", 0), 0u);
    EXPECT_EQ(tarno.wait(), 0);
    ::close(fd);
}

// In timed mode the device's RI and TI drive the program, as untimed.
TEST_F(BatchSerial, TimedModeWorksWithTheSerialPortOnADevice) {
    BatchProcess tarno({"--batch", program(echoUntilReturn), "--com1", "pty", "--timed"});
    EXPECT_NE(tarno.errorLine().find("bytes loaded"), std::string::npos);
    const std::string announced = tarno.errorLine();
    const std::string prefix = "COM1 is the pseudo-terminal ";
    ASSERT_EQ(announced.rfind(prefix, 0), 0u) << announced;
    const std::string name = announced.substr(prefix.size());

    const int fd = ::open(name.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0) << name;
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
    const std::string typed = "hello, 8051\r";
    ASSERT_EQ(::write(fd, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    std::string echoed;
    while (echoed.size() < typed.size()) {
        pollfd p{fd, POLLIN, 0};
        char c;
        if (::poll(&p, 1, patienceMs) <= 0 || ::read(fd, &c, 1) != 1) break;
        echoed += c;
    }
    EXPECT_EQ(echoed, typed);
    EXPECT_EQ(tarno.errorLine().rfind("Stopped at 0011 after", 0), 0u);
    EXPECT_EQ(tarno.wait(), 0);
    ::close(fd);
}

TEST_F(BatchSerial, LinkReadsAndWritesTheTargetsRegisters) {
    TestLine line;
    FakeTarget target(line);
    target.setReg(0xA0, 0x5C);
    constexpr uint8_t code[] = {
        0x75, 0x90, 0x55,  // MOV P1,#55
        0xE5, 0xA0,        // MOV A,P2
        0xF5, 0xB0,        // MOV P3,A
        0xA5,
    };
    BatchProcess tarno({"--batch", program(code), "/H:9600", "--com2", line.path()});
    EXPECT_EQ(tarno.wait(), 0);
    EXPECT_EQ(hexBytes(target.received(5)), "10 55 A0 30 5C");
    EXPECT_EQ(target.reg(0xB0), 0x5C);
}

// Back-to-back reads from a target whose first answer misses the reply wait.
TEST_F(BatchSerial, LateLinkAnswerIsNotTakenForTheNextRegister) {
    TestLine line;
    FakeTarget target(line, FakeTarget::Answer::LateOnce, 85ms);
    target.setReg(0xB0, 0x33);  // P3
    target.setReg(0x8A, 0x44);  // TL0
    constexpr uint8_t code[] = {
        0xE5, 0xB0,  // MOV A,P3
        0xE5, 0x8A,  // MOV A,TL0
        0xF5, 0x90,  // MOV P1,A
        0xA5,
    };
    BatchProcess tarno({"--batch", program(code), "/H", "--com2", line.path()});
    EXPECT_EQ(tarno.wait(), 0);
    EXPECT_EQ(hexBytes(target.received(4)), "B0 8A 10 44");
    EXPECT_EQ(target.reg(0x90), 0x44) << "P3's late answer was taken as TL0's";
}

TEST_F(BatchSerial, BaudPutsTheSerialPortsDeviceAtThatRate) {
    TestLine line;
    constexpr uint8_t countForEver[] = {0x04, 0x80, 0xFD};  // INC A; SJMP back to the INC
    BatchProcess tarno({"--batch", program(countForEver), "--com1", line.path(), "--baud", "19200"});
    speed_t speed = 0;
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    while (speed != B19200 && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(10ms);
        termios t{};
        ::tcgetattr(line.fd(), &t);
        if ((t.c_lflag & ICANON) == 0) speed = ::cfgetospeed(&t);
    }
    EXPECT_EQ(speed, static_cast<speed_t>(B19200));
}

TEST_F(BatchSerial, BadRatesAreBadUsage) {
    const std::string prog = program(echoUntilReturn);
    for (const std::vector<std::string>& args : {
             std::vector<std::string>{"--batch", prog, "--com1", "pty", "--baud", "9601"},
             std::vector<std::string>{"--batch", prog, "--baud", "9600"},
             std::vector<std::string>{"--batch", prog, "/H:23040", "--com2", "pty"},
         }) {
        BatchProcess tarno(args);
        EXPECT_EQ(tarno.errorLine().rfind("tarno: ", 0), 0u);
        EXPECT_EQ(tarno.wait(), 2) << args[2];
    }
}

TEST_F(BatchSerial, DevicesThatCannotBeUsedExitWithThree) {
    const std::string prog = program(echoUntilReturn);
    const struct {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{"--batch", prog, "--com1", "/nonexistent/tty"}, "COM1 /nonexistent/tty: No such file or directory"},
        {{"--batch", prog, "/S", "--com2=/nonexistent/tty"}, "COM2 /nonexistent/tty: No such file or directory"},
        {{"--batch", prog, "/H", "--com2", "/nonexistent/tty"},
         "COM2 /nonexistent/tty: No such file or directory: hardware emulation is off"},
        {{"--batch", prog, "--com1", "/dev/ptmx"},
         "COM1 /dev/ptmx: a new pseudo-terminal that no other program can reach (pty makes one and tells its name)"},
    };
    for (const auto& c : cases) {
        BatchProcess tarno(c.args);
        EXPECT_NE(tarno.errorLine().find("bytes loaded"), std::string::npos);
        EXPECT_EQ(tarno.errorLine(), c.line);
        EXPECT_EQ(tarno.wait(), 3) << c.line;
    }
}

// Standard input or output closed by the caller (<&-, >&-): the link's
// device opened later must not take its number, or the program's output would
// go down the link, or the target's bytes be read as serial input.
TEST_F(BatchSerial, ClosedStandardDescriptorsAreNotTakenByADevice) {
    constexpr uint8_t writesHi[] = {0x75, 0x99, 'h', 0x75, 0x99, 'i', 0xA5};
    constexpr uint8_t echoesOne[] = {
        0x30, 0x98, 0xFD,  // 0000 JNB RI,0000
        0xE5, 0x99,        // 0003 MOV A,SBUF
        0xF5, 0x99,        // 0005 MOV SBUF,A
        0xA5,              // 0007
    };
    const struct {
        const char* name;
        std::span<const uint8_t> code;
        int closed;
        int status;
        std::string report;
        std::string output;
    } cases[] = {
        {"output closed", writesHi, STDOUT_FILENO, 1, "tarno: cannot write the program's output: Bad file descriptor\n",
         ""},
        {"input closed", echoesOne, STDIN_FILENO, 0, " instructions (input-ended)\n", ""},
        // The loader's line cannot be written: that ends the run before it begins.
        {"error closed", writesHi, STDERR_FILENO, 1, "", ""},
    };
    for (const auto& c : cases) {
        TestLine line;
        // Meanwhile the target sends bytes nobody asked for.
        const Ended ended = runToEnd(dir, {"--batch", program(c.code), "/H", "--com2", line.path()}, c.closed, [&] {
            [[maybe_unused]] const ssize_t sent = ::write(line.fd(), "x", 1);
        });
        EXPECT_EQ(ended.status, c.status) << c.name;
        EXPECT_EQ(hexBytes(line.drain()), "") << c.name << ": bytes down the link";
        EXPECT_NE(ended.err.find(c.report), std::string::npos) << c.name << ": " << ended.err;
        EXPECT_EQ(ended.out, c.output) << c.name;
    }
}

// A device lost in the middle of a run (the far end of the line closed) ends
// it with a stop of its own and status 3; the device's line comes last, after
// the trace and the report of the run it ended.
TEST_F(BatchSerial, DeviceLostDuringTheRunIsItsOwnStop) {
    constexpr uint8_t togglesP1[] = {0x63, 0x90, 0x01, 0x80, 0xFB};  // XRL P1,#01; SJMP back
    const struct {
        const char* name;
        bool link;
        std::vector<std::string> options;
    } cases[] = {{"text", false, {}}, {"traced", false, {"--trace"}}, {"json", false, {"--json"}},
                 {"link", true, {}}};
    for (const auto& c : cases) {
        TestLine line;
        std::vector<std::string> args{"--batch"};
        if (c.link) {
            args.insert(args.end(), {program(togglesP1), "/H", "--com2", line.path()});
        } else {
            args.insert(args.end(), {program(echoUntilReturn), "--com1", line.path()});
        }
        args.insert(args.end(), c.options.begin(), c.options.end());
        // A byte until one comes back (the link sends its own): then the
        // program surely runs on the line.
        const Ended ended = runToEnd(dir, args, -1, [&] {
            if (line.fd() < 0) return;
            if (!line.receive(1, 0ms).empty()) {
                line.closeMaster();
                return;
            }
            [[maybe_unused]] const ssize_t sent = ::write(line.fd(), "a", 1);
        });
        EXPECT_EQ(ended.status, 3) << c.name << ": " << ended.err;
        const std::string& err = ended.err;
        ASSERT_TRUE(err.ends_with(c.link ? ": hardware emulation is off\n" : ": the serial port is simulated again\n"))
            << c.name << ": " << err;
        const std::size_t lastLine = err.rfind('\n', err.size() - 2) + 1;
        const std::string port = c.link ? "COM2 " : "COM1 ";
        EXPECT_EQ(err.compare(lastLine, 6 + line.path().size(), port + line.path() + ":"), 0) << err;
        EXPECT_EQ(err.find(port), lastLine) << c.name << ": told more than once: " << err;
        if (c.options.empty() || c.options[0] != "--json") {
            const std::size_t report = err.find(" (device-failed)\n");
            EXPECT_NE(report, std::string::npos) << c.name << ": " << err;
            if (!c.options.empty()) {
                EXPECT_LT(err.rfind("JNB"), report) << "the trace after the report: " << err;
            }
        } else {
            EXPECT_NE(ended.out.find("\"stop\":\"device-failed\""), std::string::npos) << ended.out;
            EXPECT_TRUE(ended.out.ends_with("}}\n")) << ended.out;
        }
    }
}

}  // namespace
}  // namespace tarno::test

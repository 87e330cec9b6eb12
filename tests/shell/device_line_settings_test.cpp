// A terminal line used as TARNO's serial device is given back as TARNO found
// it: after a batch run, after the screen program, and when a signal ends
// either. The line is a pseudo-terminal set up as a user's terminal is; TARNO
// runs on a pseudo-terminal of its own.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../io/hex_records.h"
#include "console/pty_child.h"
#include "support/pseudo_terminal.h"
#include "support/scratch_directory.h"

namespace tarno::test {
namespace {

using pty::PtyChild;

constexpr uint8_t stopAtOnce[] = {0xA5};
constexpr uint8_t countForEver[] = {0x04, 0x80, 0xFD};  // INC A; SJMP back to the INC

[[noreturn]] void runTarno(const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(TARNO_BINARY)};
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::dup2(STDOUT_FILENO, STDERR_FILENO);
    // A sanitizer build's own report of a SIGSEGV, which TARNO's handler
    // hands the signal on to, is no part of giving the line back: it can take
    // longer than the test waits on a busy machine, and it runs from a signal
    // handler, where it may wait on a lock the interrupted thread holds.
    std::string sanitizer = "handle_segv=0";
    if (const char* given = std::getenv("ASAN_OPTIONS")) sanitizer = std::string(given) + ":" + sanitizer;
    ::setenv("ASAN_OPTIONS", sanitizer.c_str(), 1);
    ::execv(TARNO_BINARY, argv.data());
    ::_exit(91);
}

class DeviceLineSettings : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(TARNO_BINARY)) GTEST_SKIP() << "no tarno binary at " TARNO_BINARY;
        before = line.makeSane();
    }
    std::string program(std::span<const uint8_t> bytes) { return dir.write("prog.hex", intelHex(0x0000, bytes)); }

    // Until TARNO has programmed the line raw; the limit is only a safety net.
    bool waitUntilRaw() const {
        const auto giveUp = std::chrono::steady_clock::now() + PtyChild::patience;
        while (std::chrono::steady_clock::now() < giveUp) {
            if ((line.settings().c_lflag & ICANON) == 0) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    void expectGivenBack() const { EXPECT_EQ(describeSettings(line.settings()), describeSettings(before)); }

    TestLine line;
    termios before{};
    ScratchDirectory dir{"device-line"};
};

TEST_F(DeviceLineSettings, BatchRunThatEndsGivesTheLineBack) {
    const std::vector<std::string> args{"--batch", program(stopAtOnce), "--com1", line.path()};
    PtyChild tarno([&](int) { runTarno(args); });
    ASSERT_TRUE(tarno.started());
    const int status = tarno.finish();
    ASSERT_TRUE(WIFEXITED(status)) << tarno.output();
    EXPECT_EQ(WEXITSTATUS(status), 0) << tarno.output();
    expectGivenBack();
}

struct SignalCase {
    const char* name;
    int signal;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class SignalEndingBatch : public DeviceLineSettings, public ::testing::WithParamInterface<SignalCase> {};

// Whether batch mode ends the run and reports, or the signal ends the
// process, the line comes back either way.
TEST_P(SignalEndingBatch, GivesTheLineBack) {
    const std::vector<std::string> args{"--batch", program(countForEver), "--com1", line.path()};
    PtyChild tarno([&](int) { runTarno(args); });
    ASSERT_TRUE(tarno.started());
    ASSERT_TRUE(waitUntilRaw()) << tarno.output();
    ::kill(tarno.pid(), GetParam().signal);
    const int status = tarno.finish();
    ASSERT_NE(status, -1) << "TARNO did not end";
    expectGivenBack();
}

INSTANTIATE_TEST_SUITE_P(Batch, SignalEndingBatch,
                         ::testing::Values(SignalCase{"Term", SIGTERM}, SignalCase{"Interrupt", SIGINT},
                                           SignalCase{"User1", SIGUSR1}, SignalCase{"Quit", SIGQUIT},
                                           SignalCase{"Segv", SIGSEGV}),
                         [](const auto& info) { return std::string(info.param.name); });

constexpr std::string_view f3Key = "\x1bOR";
constexpr std::string_view downKey = "\x1b[B";

// The screen program with the serial port put on COM1 by the serial set-up.
class ScreenOnTheLine : public DeviceLineSettings {
protected:
    void start(PtyChild& tarno) {
        ASSERT_TRUE(tarno.started());
        ASSERT_NE(tarno.waitForOutput(">>> TARNO <<<"), std::string::npos) << tarno.output();
        tarno.type("x");
        ASSERT_NE(tarno.waitForOutput("Press F1 for help"), std::string::npos) << tarno.output();
        std::size_t at = tarno.output().size();
        tarno.type(f3Key);
        ASSERT_NE(tarno.waitForOutput("Screen and keyboard", at), std::string::npos) << tarno.output();
        tarno.type(downKey);
        tarno.type("\r");
        at = tarno.waitForOutput("115200 baud", at);
        ASSERT_NE(at, std::string::npos) << tarno.output();
        tarno.type("\r");
        ASSERT_NE(tarno.waitForOutput("at 9600 baud", at), std::string::npos) << tarno.output();
        ASSERT_TRUE(waitUntilRaw());
    }
};

TEST_F(ScreenOnTheLine, TerminatingGivesTheLineBack) {
    const std::vector<std::string> args{"--com1", line.path()};
    PtyChild tarno([&](int) { runTarno(args); });
    start(tarno);
    const std::size_t at = tarno.output().size();
    tarno.type("\x1b");
    ASSERT_NE(tarno.waitForOutput("Terminate TARNO", at), std::string::npos) << tarno.output();
    tarno.type("y");
    const int status = tarno.finish();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    expectGivenBack();
}

TEST_F(ScreenOnTheLine, SignalGivesTheLineBack) {
    const std::vector<std::string> args{"--com1", line.path()};
    PtyChild tarno([&](int) { runTarno(args); });
    start(tarno);
    ::kill(tarno.pid(), SIGTERM);
    const int status = tarno.finish();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    expectGivenBack();
}

// The link's device is opened at start-up; /Swapcom puts it on COM1.
TEST_F(DeviceLineSettings, ScreenWithTheLinkOnComOneGivesTheLineBackOnASignal) {
    const std::vector<std::string> args{"/H", "/S", "--com1", line.path()};
    PtyChild tarno([&](int) { runTarno(args); });
    ASSERT_TRUE(tarno.started());
    ASSERT_NE(tarno.waitForOutput(">>> TARNO <<<"), std::string::npos) << tarno.output();
    ASSERT_TRUE(waitUntilRaw());
    ::kill(tarno.pid(), SIGHUP);
    const int status = tarno.finish();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGHUP);
    expectGivenBack();
}

}  // namespace
}  // namespace tarno::test

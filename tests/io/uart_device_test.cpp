// Opening and programming serial devices, and the pseudo-terminals TARNO makes.
#include "io/uart_device.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>

#include <csignal>
#include <filesystem>

#include "io/line_restore.h"

#include "support/patience.h"
#include "support/pseudo_terminal.h"
#include "support/scratch_directory.h"

namespace tarno::test {
namespace {

// Each path must give no device and exactly the error text of its row, so the table pins the
// wording of both the system's reasons and the device's own refusals.
TEST(UartOpening, RefusalsNameTheDeviceAndTheSystemsReason) {
    ScratchDirectory dir("uart");
    const std::string plainFile = dir.write("notatty", "text");
    const std::string multiplexerLink = (dir / "ptmx").string();
    // The link has another path but opens the same multiplexer, so a check that only compares the
    // path with "/dev/ptmx" would miss it.
    std::filesystem::create_symlink("/dev/ptmx", multiplexerLink);
    const std::string unreachable =
        ": a new pseudo-terminal that no other program can reach (pty makes one and tells its name)";
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {"/nonexistent/ttyS9", "/nonexistent/ttyS9: No such file or directory"},
        {plainFile, plainFile + ": not a serial device"},
        {dir.string(), dir.string() + ": Is a directory"},
        {"/dev/ptmx", "/dev/ptmx" + unreachable},
        {multiplexerLink, multiplexerLink + unreachable},
    };
    for (const auto& c : cases) {
        const UartOpening opening = UartDevice::open(c.path, LineSettings{});
        EXPECT_FALSE(opening.device) << c.path;
        EXPECT_EQ(opening.error, c.error);
    }
}

TEST(UartOpening, ProgramsTheLineRaw8N1WithoutFlowControl) {
    TestLine line;
    const UartOpening opening = UartDevice::open(line.path(), LineSettings{19200, true});
    ASSERT_TRUE(opening.device) << opening.error;
    termios t{};
    // The settings belong to the terminal and not to the descriptor that made them, so the test
    // reads through its own descriptor what the device programmed.
    ASSERT_EQ(::tcgetattr(line.fd(), &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), B19200);
    // CSIZE is a mask over a field of several bits, so the whole field is compared with CS8.
    // Testing for a set bit would not tell the character sizes apart.
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    // CLOCAL makes the terminal ignore the modem control lines, so a cable without carrier detect
    // does not hang the line up.
    EXPECT_NE(t.c_cflag & CLOCAL, 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL), 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    // An open device can be programmed again. The termios in t is a copy, so it has to be fetched
    // anew before the second speed is checked.
    ASSERT_TRUE(opening.device->configure(LineSettings{300, false}));
    ASSERT_EQ(::tcgetattr(line.fd(), &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), B300);
}

TEST(UartOpening, PseudoTerminalCarriesBytesBothWaysWithNoClientNeeded) {
    const UartOpening opening = UartDevice::open("pty", LineSettings{});
    ASSERT_TRUE(opening.device) << opening.error;
    UartDevice& device = *opening.device;
    EXPECT_TRUE(device.pseudoTerminal());
    // rfind with position 0 can match only at the start of the name, which makes it a prefix test.
    EXPECT_EQ(device.name().rfind("/dev/pts/", 0), 0u) << device.name();

    // Nobody on the line yet: that is no failure.
    ASSERT_TRUE(device.status());
    EXPECT_FALSE(device.status()->dataReady);
    EXPECT_TRUE(device.putByte('a'));
    EXPECT_FALSE(device.failed());

    // O_NOCTTY keeps the line from becoming the test's controlling terminal. The flush after the
    // open empties the client's input queue, so the read further down gets the '\n' and not the
    // 'a' put earlier.
    const int client = ::open(device.name().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(client, 0);
    ::tcflush(client, TCIFLUSH);
    ASSERT_EQ(::write(client, "\r\x7F", 2), 2);
    // The bytes reach the device a little after they were written: waits
    // that only a byte that never comes runs out.
    EXPECT_EQ(device.waitByte(std::chrono::seconds(60)), uint8_t{'\r'}) << "no CR to LF on the way";
    EXPECT_EQ(device.waitByte(std::chrono::seconds(60)), uint8_t{0x7F});
    EXPECT_TRUE(device.putByte('\n'));
    char got = 0;
    ASSERT_EQ(::read(client, &got, 1), 1);
    EXPECT_EQ(got, '\n') << "no LF to CR LF on the way";
    ::close(client);
    // The client went away; the line stays, for the next one.
    EXPECT_TRUE(device.status());
    // A client that closes its end must not set the failure that a vanished far end sets in the
    // test below.
    EXPECT_FALSE(device.failed());
}

// However the program meets a line whose far end closed, it is told the
// same reason: by a write, a drain, a wait, a look at the status, a read.
TEST(UartFailure, AFarEndThatClosedIsToldAsSoByEveryAccess) {
    // The lambdas capture nothing and so convert to plain function pointers; their results are
    // dropped because only the failure left in the device is compared.
    struct Access {
        const char* name;
        void (*meet)(UartDevice&);
    };
    const Access accesses[] = {
        {"putByte", [](UartDevice& d) { d.putByte('a'); }},
        {"sendByte", [](UartDevice& d) { d.sendByte('a', std::chrono::milliseconds(1000)); }},
        {"waitByte", [](UartDevice& d) { d.waitByte(std::chrono::milliseconds(1000)); }},
        {"status", [](UartDevice& d) { d.status(); }},
        {"takeByte", [](UartDevice& d) { d.takeByte(); }},
    };
    for (const Access& access : accesses) {
        // Each access gets a line and a device of its own, since a closed master cannot be brought
        // back and a failure left by one access would hide that the next one noticed nothing.
        TestLine line;
        const UartOpening opening = UartDevice::open(line.path(), LineSettings{});
        ASSERT_TRUE(opening.device) << opening.error;
        // Closed only after the open succeeded, so the access itself has to discover the hangup.
        line.closeMaster();
        access.meet(*opening.device);
        EXPECT_TRUE(opening.device->failed()) << access.name;
        EXPECT_EQ(opening.device->failure(), line.path() + ": closed at the far end") << access.name;
    }
}

TEST(UartOpening, WaitingForAByteSleepsForTheTimeGiven) {
    TestLine line;
    const UartOpening opening = UartDevice::open(line.path(), LineSettings{});
    ASSERT_TRUE(opening.device) << opening.error;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(opening.device->waitByte(std::chrono::milliseconds(40)));
    const auto waited = std::chrono::steady_clock::now() - started;
    // Only the lower bound is checked: a busy machine may wake the test much later than 40 ms, but
    // an early return would mean that the wait did not sleep its time.
    EXPECT_GE(waited, std::chrono::milliseconds(40));
    EXPECT_FALSE(opening.device->failed());
}

TEST(UartLineRestore, ClosingPutsBackTheSettingsFoundAtOpen) {
    TestLine line;
    const termios before = line.makeSane();
    {
        // The device lives only in this block; its destruction at the closing brace is what must
        // put the settings back.
        UartOpening opening = UartDevice::open(line.path(), LineSettings{28800, true});
        ASSERT_TRUE(opening.device) << opening.error;
        // Proves that the open changed the line, since a device that never touched it would pass
        // the comparison after the block too. B38400 is the termios constant, which need not equal
        // 38400, so its own value is searched for.
        ASSERT_EQ(describeSettings(line.settings()).find("speed=" + std::to_string(B38400)), std::string::npos);
        ASSERT_EQ(line.settings().c_lflag & (ICANON | ECHO), 0u) << "not programmed raw";
        // Programming the line a second time must not replace the saved settings with those of the
        // first; the ones found at open still count.
        ASSERT_TRUE(opening.device->configure(LineSettings{300, false}));
    }
    EXPECT_EQ(describeSettings(line.settings()), describeSettings(before));

    // A device reopened is found as the last user left it, and goes back to that.
    termios raw = before;
    ::cfmakeraw(&raw);
    ::cfsetspeed(&raw, B1200);
    ::tcsetattr(line.fd(), TCSANOW, &raw);
    // Read back instead of comparing with raw, because tcsetattr reports success even when the
    // terminal took only some of the requested changes.
    const termios left = line.settings();
    { UartOpening opening = UartDevice::open(line.path(), LineSettings{9600, true}); }
    EXPECT_EQ(describeSettings(line.settings()), describeSettings(left));
}

// The line settings of an open device when a signal ends the program, in a
// child that opens the device, tells it is ready and waits for the signal.
struct EndingSignal {
    // Serves both as the printed parameter and as the ending of the test's name.
    const char* name;
    int signal;
};

// GoogleTest finds this by the type's namespace; without it the parameter would be printed as raw
// bytes.
void PrintTo(const EndingSignal& c, std::ostream* os) { *os << c.name; }

class SignalEndingTheProgram : public ::testing::TestWithParam<EndingSignal> {};

// The child programs the line and reports through the pipe; the parent then sends the signal,
// reaps the child and compares the settings with those from before the fork.
TEST_P(SignalEndingTheProgram, PutsTheDevicesSettingsBackFirst) {
    TestLine line;
    const termios before = line.makeSane();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        ::alarm(10);  // a child that lost its way must not outlive the test
        // SIGSEGV and SIGABRT would otherwise be able to leave a core file behind.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // Armed before the open, so that no signal finds the line changed with no handler in
        // place.
        lineRestore::armSignals();
        // The endless loop below keeps this object alive, so its destructor never runs and only
        // the signal's handling can restore the line. The loop also keeps the child from returning
        // into the test runner.
        UartOpening opening = UartDevice::open(line.path(), LineSettings{28800, true});
        const char state = opening.device ? 'y' : 'n';
        (void)!::write(ready[1], &state, 1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char state = 0;
    // Should the child die before it writes, its end of the pipe closes. The poll then returns for
    // the hangup and the read gets 0 bytes, which fails the test at once instead of after the full
    // patience.
    pollfd p{ready[0], POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, static_cast<int>(std::chrono::milliseconds(patience).count())), 1);
    ASSERT_EQ(::read(ready[0], &state, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(state, 'y');
    EXPECT_EQ(line.settings().c_lflag & ICANON, 0u) << "the child did not program the line";
    ::kill(child, GetParam().signal);
    int status = 0;
    // Reaping the child first means that whatever it did to the line is finished before the
    // settings are compared.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(describeSettings(line.settings()), describeSettings(before));
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's own crash handler takes SIGSEGV on and ends with a report and status 1.
    if (GetParam().signal == SIGSEGV) return;
#endif
    // The child must die of the signal itself: an exit with a status would hide the cause from
    // whoever started the program, and a SIGALRM from the child's own alarm would show up as the
    // wrong signal.
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), GetParam().signal) << "the signal's own action came after the restore";
}

// The lambda turns each name into the test's suffix, as in
// Uart/SignalEndingTheProgram.PutsTheDevicesSettingsBackFirst/Term.
INSTANTIATE_TEST_SUITE_P(Uart, SignalEndingTheProgram,
                         ::testing::Values(EndingSignal{"Term", SIGTERM}, EndingSignal{"Hangup", SIGHUP},
                                           EndingSignal{"User1", SIGUSR1}, EndingSignal{"Pipe", SIGPIPE},
                                           EndingSignal{"Segv", SIGSEGV}, EndingSignal{"Abort", SIGABRT},
                                           EndingSignal{"RealTime", SIGRTMIN}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarno::test

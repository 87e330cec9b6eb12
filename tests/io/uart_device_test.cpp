// Opening and programming serial devices, and the pseudo-terminals TARNO makes.
#include "io/uart_device.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <termios.h>

#include "support/pseudo_terminal.h"
#include "support/scratch_directory.h"

namespace tarno::test {
namespace {

TEST(UartOpening, RefusalsNameTheDeviceAndTheSystemsReason) {
    ScratchDirectory dir("uart");
    const std::string plainFile = dir.write("notatty", "text");
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {"/nonexistent/ttyS9", "/nonexistent/ttyS9: No such file or directory"},
        {plainFile, plainFile + ": not a serial device"},
        {dir.string(), dir.string() + ": Is a directory"},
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
    ASSERT_EQ(::tcgetattr(line.fd(), &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), B19200);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_NE(t.c_cflag & CLOCAL, 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL), 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    ASSERT_TRUE(opening.device->configure(LineSettings{300, false}));
    ASSERT_EQ(::tcgetattr(line.fd(), &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), B300);
}

TEST(UartOpening, PseudoTerminalCarriesBytesBothWaysWithNoClientNeeded) {
    const UartOpening opening = UartDevice::open("pty", LineSettings{});
    ASSERT_TRUE(opening.device) << opening.error;
    UartDevice& device = *opening.device;
    EXPECT_TRUE(device.pseudoTerminal());
    EXPECT_EQ(device.name().rfind("/dev/pts/", 0), 0u) << device.name();

    // Nobody on the line yet: that is no failure.
    ASSERT_TRUE(device.status());
    EXPECT_FALSE(device.status()->dataReady);
    EXPECT_TRUE(device.putByte('a'));
    EXPECT_FALSE(device.failed());

    const int client = ::open(device.name().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(client, 0);
    ::tcflush(client, TCIFLUSH);
    ASSERT_EQ(::write(client, "\r\x7F", 2), 2);
    EXPECT_EQ(device.waitByte(std::chrono::milliseconds(500)), uint8_t{'\r'}) << "no CR to LF on the way";
    EXPECT_EQ(device.waitByte(std::chrono::milliseconds(500)), uint8_t{0x7F});
    EXPECT_TRUE(device.putByte('\n'));
    char got = 0;
    ASSERT_EQ(::read(client, &got, 1), 1);
    EXPECT_EQ(got, '\n') << "no LF to CR LF on the way";
    ::close(client);
    // The client went away; the line stays, for the next one.
    EXPECT_TRUE(device.status());
    EXPECT_FALSE(device.failed());
}

TEST(UartOpening, WaitingForAByteSleepsForTheTimeGiven) {
    TestLine line;
    const UartOpening opening = UartDevice::open(line.path(), LineSettings{});
    ASSERT_TRUE(opening.device) << opening.error;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(opening.device->waitByte(std::chrono::milliseconds(40)));
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_GE(waited, std::chrono::milliseconds(40));
    EXPECT_FALSE(opening.device->failed());
}

}  // namespace
}  // namespace tarno::test

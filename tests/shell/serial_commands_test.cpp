// The serial set-up behind F3, and what start-up says about the serial devices.
#include "shell/serial_commands.h"

#include "shell/command_loop.h"

#include <gtest/gtest.h>

#include "support/pseudo_terminal.h"
#include "cpu/addressing.h"
#include "session_fixture.h"

namespace tarno {
namespace {

using test::TestLine;

// Drives the serial set-up through the F3 command of a whole session, and reads the outcome from
// the port, the link settings and the message window. A test first calls start with its device
// arguments, because session is null until then and the helpers here use it. The menu keys are
// queued before the command runs, and a TestLine plays the device, so a test can look at the bytes
// that come out at its other end.
class SerialSetUp : public test::SessionTest {
protected:
    // The message window's text, all five rows.
    std::string messages() {
        std::string text;
        // The newline after each row means a searched text is found only if it stands whole on one
        // row.
        for (int y = 19; y <= 23; ++y) text += row(y).substr(1, 78) + "\n";
        return text;
    }
    bool shows(std::string_view text) { return messages().find(text) != std::string::npos; }
    SerialPort& port() { return session->serialPort; }

    // F3 with the keys given for its menus.
    void setUp(std::initializer_list<KeyCode> keys) {
        for (KeyCode k : keys) terminal.pushKey(k);
        EXPECT_EQ(executeCommand(*session, key::F3), CommandFinish::Refresh);
        // A key left over would mean that a menu closed earlier than the test expected.
        EXPECT_EQ(terminal.keysLeft(), 0u);
    }
};

TEST_F(SerialSetUp, PhysicalOnCom1AtTheChosenRateAndBack) {
    TestLine line;
    start({"--com1", line.path()});
    setUp({key::Down, key::Enter, key::Up, key::Enter});  // COM1, 9600 then up to 4800
    EXPECT_TRUE(port().physicalSerial);
    EXPECT_EQ(session->serialLinks.serialSetup().baud, 4800u);
    EXPECT_TRUE(shows("Serial port on COM1 " + line.path() + " at 4800 baud")) << messages();
    // 0x99 is SBUF, so the write sends a byte: 'Q' is 0x51 and arrives on the line as such.
    writeDirect(*session->machine, 0x99, 'Q');
    EXPECT_EQ(test::hexBytes(line.receive(1)), "51");

    // The menu opens on the current choice: Up is the screen again.
    setUp({key::Up, key::Enter});
    EXPECT_FALSE(port().physicalSerial);
    EXPECT_TRUE(shows("Serial port on the screen and keyboard")) << messages();
}

TEST_F(SerialSetUp, EscInEitherMenuChangesNothing) {
    TestLine line;
    start({"--com1", line.path()});
    setUp({key::Esc});
    // The port is chosen here and Esc comes at the rate, so a choice already made in the first
    // menu must be dropped too.
    setUp({key::Down, key::Enter, key::Esc});
    EXPECT_FALSE(port().physicalSerial);
    EXPECT_FALSE(session->serialLinks.serialSetup().physical);
}

TEST_F(SerialSetUp, MissingDeviceIsOneLineAndThePortStaysSimulated) {
    start({"--com2", "/nonexistent/ttyUSB7"});
    setUp({key::Down, key::Down, key::Enter, key::Enter});  // COM2, 9600
    EXPECT_FALSE(port().physicalSerial);
    EXPECT_TRUE(shows("COM2 /nonexistent/ttyUSB7: No such file or directory")) << messages();
    EXPECT_FALSE(shows("Serial port on")) << messages();
}

TEST_F(SerialSetUp, TheLinksPortIsNotOffered) {
    TestLine link;
    test::FakeTarget target(link);
    start({"/H", "--com2", link.path()});
    EXPECT_EQ(serialModeItems(session->serialLinks)[2], "COM2 " + link.path() + " (hardware link)");
    // End goes to the last entry, COM2. One Enter is enough, as the refusal comes before any rate
    // is asked for.
    setUp({key::End, key::Enter});
    EXPECT_FALSE(port().physicalSerial);
    EXPECT_TRUE(shows("COM2 is the hardware link's port")) << messages();
}

TEST_F(SerialSetUp, StatusLineSaysEnabledOnlyWhenTheLinkDeviceOpened) {
    {
        TestLine link;
        test::FakeTarget target(link);
        start({"/H", "--com2", link.path()});
        EXPECT_TRUE(shows("Code and data are separate, Hardware emulation is enabled")) << messages();
    }
    // Starting again replaces the session, so the messages read below are those of the new one.
    start({"/H", "--com2", "/nonexistent/ttyS1"});
    EXPECT_TRUE(shows("Code and data are separate, Hardware emulation is disabled")) << messages();
    EXPECT_TRUE(shows("COM2 /nonexistent/ttyS1: No such file or directory: hardware emulation is off"))
        << messages();
    start({"/H:1000"});
    EXPECT_TRUE(shows("Hardware emulation is disabled")) << messages();
    EXPECT_TRUE(shows("No link rate \"1000\"")) << messages();
}

// The name has 62 characters, so with "COM1" and the blanks around it the entry takes 69 of the
// screen's columns.
TEST_F(SerialSetUp, MenusStayOnTheScreenWithALongDeviceName) {
    const std::string longName = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    const auto onScreen = [&](const std::string& text) {
        session->console.refresh();
        for (int y = 0; y < 25; ++y)
            if (terminal.text(y).find(text) != std::string::npos) return true;
        return false;
    };
    start({"--com1", longName});
    // With no keys queued the menu is still open when the wait throws, which leaves it on the
    // screen to be looked at.
    freezeWhenKeysRunOut([&] { executeCommand(*session, key::F3); });
    // The blanks at both ends of the searched text show that neither side of the entry is clipped.
    EXPECT_TRUE(onScreen(" COM1 " + longName + " ")) << "the device's name is cut off";

    start({"--com1", longName});
    terminal.pushKey(key::Down);
    terminal.pushKey(key::Enter);
    freezeWhenKeysRunOut([&] { executeCommand(*session, key::F3); });
    EXPECT_TRUE(onScreen(" 115200 baud ")) << "the rate menu is cut off";
}

TEST_F(SerialSetUp, PseudoTerminalIsNamedAtStartUp) {
    start({"--com1", "pty"});
    // The name asked for here is that of the device made at start-up, not the word "pty" from the
    // arguments.
    const std::string name = session->serialLinks.deviceName(ComPort::Com1);
    EXPECT_EQ(name.rfind("/dev/pts/", 0), 0u) << name;
    EXPECT_TRUE(shows("COM1 is the pseudo-terminal " + name)) << messages();
    EXPECT_EQ(serialModeItems(session->serialLinks)[1], "COM1 " + name);
}

}  // namespace
}  // namespace tarno

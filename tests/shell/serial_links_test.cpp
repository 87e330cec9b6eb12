// The PC serial ports of a session: the /Hardware, /Reset and /Swapcom
// settings, devices that cannot be opened, and devices that fail in a run.
#include "shell/serial_links.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "../cpu/machine_image.h"
#include "io/line_rates.h"
#include "support/pseudo_terminal.h"
#include "support/scratch_directory.h"
#include "cpu/cycle.h"

namespace tarno::test {
namespace {

// Checks the PC serial ports below the shell, in two stages. The first turns switches into link
// settings with linkSettings alone, where a refused rate gives an error line and leaves emulation
// off. The second, on SessionPorts, starts SerialLinks with a machine and a simulated port, then
// connects devices, breaks them and looks at what is left. What start-up has to say is returned by
// startUp, while later trouble arrives through the report callback, so the tests look in
// startLines for the one and in reports for the other.
struct RateCase {
    const char* name;
    std::string argument;
    bool enabled;
    uint32_t baud;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter in failure
// messages, so it has to stay in the namespace of RateCase.
void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name << " (" << c.argument << ")"; }

class HardwareRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(HardwareRate, StandardWholeDivisorRatesOnly) {
    const RateCase& c = GetParam();
    const LinkSettingsParse parse = linkSettings(LinkSwitches{true, c.argument, false, false});
    EXPECT_EQ(parse.settings.hardwareEmulation, c.enabled);
    // The error text and the enabled flag must agree: a refusal has a reason, and an accepted
    // switch has none.
    EXPECT_EQ(parse.error.empty(), c.enabled) << parse.error;
    if (c.enabled) {
        // The rate is compared for accepted switches only, so the 0 in the refused rows below is
        // just a filler.
        EXPECT_EQ(parse.settings.baud, c.baud);
    } else {
        EXPECT_EQ(parse.error.find('\n'), std::string::npos) << "one line";
        EXPECT_NE(parse.error.find("hardware emulation is off"), std::string::npos) << parse.error;
    }
}

// A rate has to pass two tests: it divides 115200 evenly and it is a standard one. 14400 is 115200
// / 8 and is taken; 23040 is 115200 / 5 but not standard; 9601 leaves a remainder. 150 is 115200 /
// 768, and is still refused as too slow. The case names become part of the test names, so they
// must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Rates, HardwareRate,
    ::testing::Values(RateCase{"NoRateGiven", "/Hardware", true, 28800},
                      RateCase{"ShortAndLowerCase", "-h:9600", true, 9600},
                      RateCase{"Slowest", "/H:300", true, 300},
                      RateCase{"Fastest", "/HARDWARE:115200", true, 115200},
                      RateCase{"WithoutBConstant", "/H:14400", true, 14400},
                      RateCase{"NotADivisor", "/H:9601", false, 0},
                      RateCase{"DivisorButNotStandard", "/H:23040", false, 0},
                      RateCase{"TooSlow", "/H:150", false, 0},
                      RateCase{"Zero", "/H:0", false, 0},
                      RateCase{"Empty", "/H:", false, 0},
                      RateCase{"NotANumber", "/H:fast", false, 0},
                      RateCase{"Negative", "/H:-9600", false, 0},
                      RateCase{"Overflowing", "/H:99999999999", false, 0},
                      RateCase{"EqualsForColon", "/H=9600", true, 9600},
                      RateCase{"EqualsForColonLong", "-hardware=19200", true, 19200},
                      RateCase{"EqualsWithBadRate", "/H=9601", false, 0},
                      RateCase{"EqualsEmpty", "/H=", false, 0},
                      RateCase{"DigitsWithoutSeparator", "/H9600", false, 0},
                      RateCase{"LettersThenDigits", "/Hardware9600", false, 0},
                      RateCase{"OtherSeparator", "/Hardware;9600", false, 0},
                      RateCase{"SpaceSeparator", "/H 9600", false, 0},
                      RateCase{"AnyLettersAfterTheFirstTwo", "/Hw", true, 28800}),
    [](const ::testing::TestParamInfo<RateCase>& info) { return std::string(info.param.name); });

// Every rate the refusal names is one that is taken, and every one taken is named.
TEST(LinkRateRefusal, ListsExactlyTheRatesThatAreTaken) {
    // Three kinds of refusal, a divisor that is not standard, a rate far too low and a word, must
    // all show the same list.
    for (const char* refused : {"/H:23040", "/H:1", "/H=x"}) {
        const std::string error = linkSettings(LinkSwitches{true, refused, false, false}).error;
        SCOPED_TRACE(error);
        // Starting at the parenthesis keeps the digits of the refused rate, quoted ahead of it,
        // out of the collected list.
        const std::size_t list = error.find('(');
        ASSERT_NE(list, std::string::npos);
        std::vector<uint32_t> named;
        for (std::size_t i = list; i < error.size();) {
            if (error[i] < '0' || error[i] > '9') {
                ++i;
                continue;
            }
            // If the digits run to the end of the text, end is npos: substr then takes the rest,
            // and setting i to npos ends the loop.
            const std::size_t end = error.find_first_not_of("0123456789", i);
            named.push_back(static_cast<uint32_t>(std::stoul(error.substr(i, end - i))));
            i = end;
        }
        // Comparing whole vectors checks the order and any repeats as well as the values.
        EXPECT_EQ(named, std::vector<uint32_t>(standardLineRates.begin(), standardLineRates.end()));
        for (const uint32_t rate : named) {
            // Each named rate goes back in as a switch, so the list in the message cannot drift
            // from what the parser takes.
            const LinkSettingsParse parse =
                linkSettings(LinkSwitches{true, "/H:" + std::to_string(rate), false, false});
            EXPECT_TRUE(parse.settings.hardwareEmulation) << rate << " is named but refused";
            EXPECT_EQ(parse.settings.baud, rate);
        }
    }
}

// With no separator there is no rate to speak of, so the message quotes the whole switch instead
// of a number.
TEST(LinkRateRefusal, SwitchOfAnotherFormIsNamedAsGiven) {
    EXPECT_EQ(linkSettings(LinkSwitches{true, "/H9600", false, false}).error,
              "\"/H9600\" is not /Hardware or /Hardware:baud: hardware emulation is off");
}

// The fields of LinkSwitches are, in order, hardware emulation, its argument, reset and swapcom.
// Without switches RTS is on and the link's port is COM2.
TEST(LinkSwitchSettings, ResetLeavesRtsOffAndSwapcomExchangesThePorts) {
    EXPECT_TRUE(linkSettings(LinkSwitches{}).settings.linkRts);
    EXPECT_FALSE(linkSettings(LinkSwitches{false, "", true, false}).settings.linkRts);
    EXPECT_EQ(linkSettings(LinkSwitches{}).settings.port, ComPort::Com2);
    EXPECT_EQ(linkSettings(LinkSwitches{false, "", false, true}).settings.port, ComPort::Com1);
    // Reset and swapcom only shape the link; neither turns emulation on by itself.
    EXPECT_FALSE(linkSettings(LinkSwitches{false, "", true, true}).settings.hardwareEmulation);
}

// A session's ports with COM1 and COM2 on given devices.
class SessionPorts : public ::testing::Test {
protected:
    void start(std::string com1, std::string com2, LinkSwitches switches = {}) {
        ComDevicePaths paths;
        paths.paths = {std::move(com1), std::move(com2)};
        links = std::make_unique<SerialLinks>(paths, switches);
        resetProcessor(m);
        m.serial = &port;
        startLines = links->startUp(m, port);
        // The callback is set after startUp, so reports holds only what happens later and a test
        // can count its lines from zero.
        links->setReport([this](const std::string& line) { reports.push_back(line); });
    }
    // Runs a loop at 0000 that does the given access over and over.
    RunResult runLoop(std::initializer_list<uint8_t> access) {
        std::vector<uint8_t> code(access);
        code.push_back(0x80);  // SJMP back to 0000
        // The jump is relative to the address after it. With a two-byte access, code holds 3 bytes
        // here, so the offset is -4 (0xFC): the SJMP at 0002 ends at 0004, and 0004 - 4 is 0000. A
        // three-byte access gives -5 in the same way.
        code.push_back(static_cast<uint8_t>(-static_cast<int>(code.size() + 1)));
        loadCode(m, 0x0000, std::span<const uint8_t>(code));
        m.cpu.pc = 0x0000;
        beginRun(m);
        // The limit keeps a test from hanging if a failing device does not stop the run; the
        // result would then be RunStop::Count and not UserStop.
        const RunResult result = runInstructions(m, RunLimits{5'000'000, {}, false});
        endRun(m);
        return result;
    }

    Machine m;
    SerialPort port;
    // Declared after the machine and the port it works on, so it is destroyed before them.
    std::unique_ptr<SerialLinks> links;
    std::vector<std::string> startLines;
    std::vector<std::string> reports;
};

TEST_F(SessionPorts, MissingLinkDeviceAtStartUpLeavesEmulationOffWithOneLine) {
    start("/dev/ttyS0", "/nonexistent/link", LinkSwitches{true, "/H", false, false});
    EXPECT_FALSE(m.hardwareEmulation);
    // Comparing the whole list also shows that nothing is said about COM1, which the link does not
    // use.
    EXPECT_EQ(startLines,
              (std::vector<std::string>{"COM2 /nonexistent/link: No such file or directory: hardware emulation is off"}));
}

TEST_F(SessionPorts, RefusedRateIsToldAndNoDeviceIsOpened) {
    TestLine line;
    // The device on COM2 is a working one, so emulation can be off only because of the rate.
    start("/dev/ttyS0", line.path(), LinkSwitches{true, "/H:1234", false, false});
    EXPECT_FALSE(m.hardwareEmulation);
    ASSERT_EQ(startLines.size(), 1u);
    EXPECT_NE(startLines[0].find("\"1234\""), std::string::npos) << startLines[0];
}

TEST_F(SessionPorts, WithoutHardwareNoLinkDeviceIsTouched) {
    start("/nonexistent/a", "/nonexistent/b");
    // Neither path exists, so an attempt to open one would have left a line here.
    EXPECT_TRUE(startLines.empty());
    EXPECT_FALSE(m.hardwareEmulation);
}

TEST_F(SessionPorts, LinkOnAWorkingDeviceIsEnabledAndSwapcomPutsItOnCom1) {
    TestLine line;
    // COM2 has a path that does not exist, yet start-up stays silent: with swapcom the link is on
    // COM1, and the serial port's device is not opened until it is connected.
    start(line.path(), "/nonexistent/b", LinkSwitches{true, "/H", false, true});
    EXPECT_TRUE(startLines.empty());
    ASSERT_TRUE(m.hardwareEmulation);
    FakeTarget target(line);
    target.setReg(0x90, 0x3C);
    // With the link up, a direct read of P1 (0x90) brings the target's value, not the simulator's
    // own register.
    EXPECT_EQ(readDirect(m, 0x90), 0x3C);
    // The serial port's port is then COM2, and COM1 is not free for it.
    EXPECT_EQ(links->serialSetup().port, ComPort::Com2);
    EXPECT_FALSE(links->connectSerial(SerialSetup{true, ComPort::Com1, 9600}));
    EXPECT_EQ(reports, (std::vector<std::string>{"COM1 is the hardware link's port"}));
}

TEST_F(SessionPorts, TheLinksDeviceUnderAnotherPortIsRefused) {
    TestLine line;
    // The ports differ but the path is the same, so a check of the port number alone would let the
    // serial port share the link's device.
    start(line.path(), line.path(), LinkSwitches{true, "/H", false, false});
    ASSERT_TRUE(m.hardwareEmulation);
    EXPECT_FALSE(links->connectSerial(SerialSetup{true, ComPort::Com1, 9600}));
    EXPECT_EQ(reports, (std::vector<std::string>{"COM1 " + line.path() + " is the hardware link's device"}));
    EXPECT_FALSE(port.physicalSerial);
}

TEST_F(SessionPorts, TheLinksDeviceUnderAnotherNameIsRefused) {
    TestLine line;
    ScratchDirectory dir("serial-links");
    const std::string alias = (dir / "alias").string();
    // The two names differ as text, so the refusal has to come from the device behind them. The
    // message gives both names, since the user may not know that they are one device.
    std::filesystem::create_symlink(line.path(), alias);
    start(alias, line.path(), LinkSwitches{true, "/H", false, false});
    ASSERT_TRUE(m.hardwareEmulation);
    EXPECT_FALSE(links->connectSerial(SerialSetup{true, ComPort::Com1, 9600}));
    EXPECT_EQ(reports,
              (std::vector<std::string>{"COM1 " + alias + " is the hardware link's device " + line.path()}));
    EXPECT_FALSE(port.physicalSerial);
    // portRefusal gives the same verdict without trying to connect.
    EXPECT_TRUE(links->portRefusal(ComPort::Com1));
}

TEST_F(SessionPorts, AnotherDeviceBesideTheLinkIsTaken) {
    TestLine link;
    TestLine other;
    start(other.path(), link.path(), LinkSwitches{true, "/H", false, false});
    ASSERT_TRUE(m.hardwareEmulation);
    // The counterpart of the two refusals above: a second device gets no refusal and can be
    // connected while the link is in use.
    EXPECT_FALSE(links->portRefusal(ComPort::Com1));
    EXPECT_TRUE(links->connectSerial(SerialSetup{true, ComPort::Com1, 9600}));
    EXPECT_TRUE(reports.empty());
}

TEST_F(SessionPorts, PseudoTerminalsAreMadeAtStartAndNamed) {
    start("pty", "pty", LinkSwitches{true, "/H", false, false});
    ASSERT_EQ(startLines.size(), 2u);
    EXPECT_EQ(startLines[0].rfind("COM1 is the pseudo-terminal /dev/pts/", 0), 0u) << startLines[0];
    EXPECT_EQ(startLines[1].rfind("COM2 is the pseudo-terminal /dev/pts/", 0), 0u) << startLines[1];
    // Dropping the first five characters, "COM1 ", leaves the text to compare with the name that
    // deviceName gives.
    EXPECT_EQ(startLines[0].substr(5), "is the pseudo-terminal " + links->deviceName(ComPort::Com1));
    EXPECT_TRUE(m.hardwareEmulation);
}

TEST_F(SessionPorts, MissingSerialDeviceKeepsTheSimulatedPort) {
    start("/nonexistent/serial", "/dev/ttyS1");
    EXPECT_FALSE(links->connectSerial(SerialSetup{true, ComPort::Com1, 9600}));
    EXPECT_FALSE(port.physicalSerial);
    // The stored set-up stays at simulated as well, so it agrees with the port after a failed
    // connection.
    EXPECT_FALSE(links->serialSetup().physical);
    EXPECT_EQ(reports, (std::vector<std::string>{"COM1 /nonexistent/serial: No such file or directory"}));
}

TEST_F(SessionPorts, SerialPortGoesToTheDeviceAndBack) {
    TestLine line;
    start(line.path(), "/dev/ttyS1");
    ASSERT_TRUE(links->connectSerial(SerialSetup{true, ComPort::Com1, 2400}));
    EXPECT_TRUE(port.physicalSerial);
    writeDirect(m, 0x99, 'Z');
    EXPECT_EQ(hexBytes(line.receive(1)), "5A");
    // Going back to the simulated port is also a connectSerial call, with the physical flag false.
    ASSERT_TRUE(links->connectSerial(SerialSetup{false, ComPort::Com1, 2400}));
    EXPECT_FALSE(port.physicalSerial);
    writeDirect(m, 0x99, 'Y');
    // The write of 'Y' must leave no byte on the line, although the device itself is still there.
    EXPECT_TRUE(line.drain().empty());
    EXPECT_TRUE(reports.empty());
}

TEST_F(SessionPorts, SerialDeviceClosedDuringARunEndsItWithOneLine) {
    TestLine line;
    start(line.path(), "/dev/ttyS1");
    ASSERT_TRUE(links->connectSerial(SerialSetup{true, ComPort::Com1, 9600}));
    // Closing the other end makes the next access to the device fail, much like an adapter pulled
    // out in a run.
    line.closeMaster();
    const RunResult result = runLoop({0xE5, 0x98});  // MOV A,SCON
    EXPECT_EQ(result.stop, RunStop::UserStop);
    // The loop has two instructions and the first one meets the dead device, so the run may finish
    // at most the jump after it.
    EXPECT_LT(result.executed, 3u) << "the run ends right after the failing access";
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].rfind("COM1 " + line.path() + ": ", 0), 0u) << reports[0];
    EXPECT_NE(reports[0].find("the serial port is simulated again"), std::string::npos) << reports[0];
    EXPECT_FALSE(port.physicalSerial);
    // The next run goes on in simulated mode, stopped by nothing but its count.
    loadCode(m, 0x0000, {0xE5, 0x98, 0x80, 0xFC});
    m.cpu.pc = 0x0000;
    beginRun(m);
    EXPECT_EQ(runInstructions(m, RunLimits{1000, {}, false}).stop, RunStop::Count);
    endRun(m);
}

TEST_F(SessionPorts, LinkDeviceClosedDuringARunEndsItWithOneLine) {
    TestLine line;
    start("/dev/ttyS0", line.path(), LinkSwitches{true, "/H", false, false});
    ASSERT_TRUE(m.hardwareEmulation);
    line.closeMaster();
    // XRL on a port reads it and writes it back, so the instruction needs the link. The access has
    // three bytes, so the jump offset is -5.
    const RunResult result = runLoop({0x63, 0x90, 0x01});  // XRL P1,#01
    EXPECT_EQ(result.stop, RunStop::UserStop);
    EXPECT_LT(result.executed, 3u);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].rfind("COM2 " + line.path() + ": ", 0), 0u) << reports[0];
    EXPECT_NE(reports[0].find("hardware emulation is off"), std::string::npos) << reports[0];
    EXPECT_FALSE(m.hardwareEmulation);
    // The pointer goes together with the flag, so later accesses have no failed link to reach.
    EXPECT_EQ(m.link, nullptr);
    // The port is free for the serial port now; its dead device is not reused.
    EXPECT_FALSE(links->connectSerial(SerialSetup{true, ComPort::Com2, 9600}));
    EXPECT_EQ(reports.size(), 2u);
    // A value put straight into the register comes back from readDirect, so P1 no longer goes
    // through the link.
    m.sfr.at(0x90) = 0x24;
    EXPECT_EQ(readDirect(m, 0x90), 0x24) << "P1 is the simulator's own again";
}

TEST_F(SessionPorts, HeldReportsWaitForTheEndOfTheCommand) {
    TestLine line;
    start(line.path(), "/dev/ttyS1");
    // Holding starts before the failure, so the line about it is kept back while the run still
    // stops at once.
    links->holdReports();
    ASSERT_TRUE(links->connectSerial(SerialSetup{true, ComPort::Com1, 9600}));
    line.closeMaster();
    EXPECT_EQ(runLoop({0xE5, 0x99}).stop, RunStop::UserStop);  // MOV A,SBUF
    EXPECT_TRUE(reports.empty()) << "told in the middle of the run";
    links->deliverReports();
    ASSERT_EQ(reports.size(), 1u);
    // Delivery empties the held list, so a second call has nothing to tell.
    links->deliverReports();
    EXPECT_EQ(reports.size(), 1u) << "told twice";
}

TEST_F(SessionPorts, FailedSerialDeviceIsOpenedAfreshByTheNextSetUp) {
    auto line = std::make_unique<TestLine>();
    const std::string path = line->path();
    start(path, "/dev/ttyS1");
    ASSERT_TRUE(links->connectSerial(SerialSetup{true, ComPort::Com1, 9600}));
    line->closeMaster();
    // A single read of SCON outside a run is enough to find the device dead and report it.
    readDirect(m, 0x98);
    ASSERT_EQ(reports.size(), 1u);
    // The same path is gone now; the set-up says so instead of using the dead device.
    EXPECT_FALSE(links->connectSerial(SerialSetup{true, ComPort::Com1, 9600}));
    // The second report comes from the new attempt to open the path. Had the old device been
    // reused, the call could have seemed to succeed.
    EXPECT_EQ(reports.size(), 2u);
}

}  // namespace
}  // namespace tarno::test

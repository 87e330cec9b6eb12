// Physical serial mode on a pseudo-terminal: what the program sees of SCON and
// SBUF, and what the far end of the line sees.
#include "io/physical_serial.h"

#include <gtest/gtest.h>

#include "cpu/sfr_addresses.h"
#include "io/serial_port.h"
#include "support/pseudo_terminal.h"

namespace tarno::test {
namespace {

// Each test starts with an opened device already connected to the port, and two lists that record
// what reached the screen and which failures were told.
class PhysicalSerialMode : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes the framework skip the test body, so no test runs with a null
        // device.
        UartOpening opening = UartDevice::open(line.path(), LineSettings{9600, true});
        ASSERT_TRUE(opening.device) << opening.error;
        device = std::move(opening.device);
        port.physicalSerial = true;
        // The port gets a plain pointer and does not own the device. Members are destroyed in
        // reverse order, so device is declared before port to outlive it.
        port.physical.connect(device.get());
        port.physical.failed = [this](const std::string& why) { failures.push_back(why); };
        port.transmit = [this](uint8_t byte) { onScreen.push_back(byte); };
    }
    uint8_t& scon() { return sfr.at(sfr::SCON); }

    // SCON reads until RI comes up, as a program's JNB RI,$ would.
    bool waitForRi() {
        // At least two seconds of waiting, 2000 reads with a sleep of 1 ms after each miss, before
        // a missing byte counts as a failure.
        for (int i = 0; i < 2000; ++i) {
            if ((port.readScon(sfr) & sfr::RI) != 0) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    TestLine line;
    std::unique_ptr<UartDevice> device;
    SerialPort port;
    SfrFile sfr;
    Bytes onScreen;
    std::vector<std::string> failures;
};

TEST_F(PhysicalSerialMode, SbufWritesComeOutOfTheFarEndAndNotOnTheScreen) {
    sfr.at(sfr::SBUF) = 0x33;
    // 0x0A and 0x0D are bytes that a line with output processing could rewrite, so the exact five
    // coming out also show that it is raw.
    for (uint8_t byte : {0x41, 0x00, 0x0D, 0x0A, 0xFF}) port.writeSbuf(byte);
    EXPECT_EQ(hexBytes(line.receive(5)), "41 00 0D 0A FF");
    EXPECT_TRUE(onScreen.empty());
    EXPECT_EQ(sfr.at(sfr::SBUF), 0x33) << "a write to SBUF is not stored";
}

TEST_F(PhysicalSerialMode, BytesSentInSetRiAndAreTakenOneBySbufRead) {
    scon() = 0x50;
    EXPECT_EQ(port.readScon(sfr) & sfr::RI, 0) << "nothing has arrived yet";
    line.send({'h', 'i'});
    ASSERT_TRUE(waitForRi());
    EXPECT_EQ(scon() & 0xF0, 0x50) << "the mode bits stay as written";
    EXPECT_EQ(port.readSbuf(sfr), 'h');
    // Clearing RI is what lets the next read of SCON bring in 'i'; until then the byte waits on
    // the line.
    scon() &= static_cast<uint8_t>(~sfr::RI);  // CLR RI
    ASSERT_TRUE(waitForRi()) << "the second byte is still waiting";
    EXPECT_EQ(port.readSbuf(sfr), 'i');
    scon() &= static_cast<uint8_t>(~sfr::RI);
    EXPECT_EQ(port.readScon(sfr) & sfr::RI, 0);
    // With nothing waiting the receiver buffer still holds its last byte.
    EXPECT_EQ(port.readSbuf(sfr), 'i');
    EXPECT_EQ(sfr.at(sfr::SBUF), 0x00) << "the SFR file's SBUF is the simulated receiver's";
}

TEST_F(PhysicalSerialMode, RiStaysSetUntilTheProgramClearsIt) {
    line.send({'x'});
    ASSERT_TRUE(waitForRi());
    EXPECT_EQ(port.readSbuf(sfr), 'x');
    EXPECT_EQ(port.readScon(sfr) & sfr::RI, sfr::RI) << "the UART only ever sets RI";
}

TEST_F(PhysicalSerialMode, TiFollowsTheTransmitter) {
    EXPECT_EQ(port.readScon(sfr) & sfr::TI, sfr::TI) << "an idle transmitter is empty";
    // The far end stops reading: the line fills up and TI no longer comes back.
    bool stalled = false;
    // The bound ends the test with a failure, rather than an endless loop, on a line that never
    // fills up.
    for (int i = 0; i < 1 << 20 && !stalled; ++i) {
        // TI is cleared before each byte, so a set bit in the read after the write is a fresh
        // answer from the transmitter.
        scon() &= static_cast<uint8_t>(~sfr::TI);
        port.writeSbuf('.');
        stalled = (port.readScon(sfr) & sfr::TI) == 0;
    }
    ASSERT_TRUE(stalled);
    EXPECT_EQ(port.readScon(sfr) & sfr::TI, 0);
    line.drain();
    bool ready = false;
    // Draining makes room, but TI may need a moment to return; up to 1000 tries 1 ms apart allow
    // for that.
    for (int i = 0; i < 1000 && !ready; ++i) {
        ready = (port.readScon(sfr) & sfr::TI) != 0;
        if (!ready) std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(ready) << "TI comes back once the line has taken the bytes";
    EXPECT_TRUE(failures.empty());
}

TEST_F(PhysicalSerialMode, SimulatedModeAgainLeavesTheLineAlone) {
    // The device stays connected and just the flag changes, so the byte must go to the transmit
    // callback although a line is there to take it.
    port.physicalSerial = false;
    port.writeSbuf('A');
    EXPECT_EQ(onScreen, Bytes{'A'});
    EXPECT_TRUE(line.drain().empty());
    EXPECT_EQ(port.readScon(sfr) & sfr::TI, sfr::TI) << "the simulated transmitter is always ready";
}

TEST_F(PhysicalSerialMode, FarEndClosedIsToldOnceAndEveryAccessStaysHarmless) {
    scon() = 0x50;
    line.closeMaster();
    // Neither RI nor TI is added to 0x50 on a dead line, unlike the idle line in the test above,
    // where TI reads as set.
    EXPECT_EQ(port.readScon(sfr), 0x50);
    port.writeSbuf('A');
    EXPECT_EQ(port.readSbuf(sfr), 0x00);
    EXPECT_EQ(port.readScon(sfr), 0x50);
    ASSERT_EQ(failures.size(), 1u);
    // rfind with position 0 looks for the prefix at the very start: the message opens with the
    // device's path.
    EXPECT_EQ(failures[0].rfind(line.path() + ": ", 0), 0u) << failures[0];
}

}  // namespace
}  // namespace tarno::test

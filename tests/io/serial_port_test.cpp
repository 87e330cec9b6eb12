/*
 * Checks the simulated serial port against a bare SFR file, with no device and no running program.
 * The tests set SCON and SBUF directly through scon() and sbuf(), then call the port as a
 * program's reads and writes would. Bytes leave through the transmit callback. They come in
 * through takeInput, which a read of SCON asks, or through serialReceive, which puts them in at
 * once. RI is the gate between the two sides: takeInput is not asked again until the program has
 * cleared it.
 */
#include "io/serial_port.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "cpu/sfr_addresses.h"

namespace tarno {
namespace {

class SerialPortTest : public ::testing::Test {
protected:
    uint8_t& scon() { return sfr.at(sfr::SCON); }
    uint8_t& sbuf() { return sfr.at(sfr::SBUF); }

    SfrFile sfr;
    SerialPort port;
};

TEST_F(SerialPortTest, TransmitterIsAlwaysReady) {
    scon() = 0x50;  // mode bits are kept as written
    // 0x50 with TI (0x02) added is 0x52, and the check below shows that the read also stores it in
    // the SFR file.
    EXPECT_EQ(port.readScon(sfr), 0x52);
    EXPECT_EQ(scon(), 0x52);
    scon() &= static_cast<uint8_t>(~sfr::TI);  // the program clears TI ...
    EXPECT_EQ(port.readScon(sfr) & sfr::TI, sfr::TI);  // ... and sees it set on the next read
}

TEST_F(SerialPortTest, ReadingSconLeavesRiAlone) {
    EXPECT_EQ(port.readScon(sfr) & sfr::RI, 0);
    scon() = sfr::RI;
    EXPECT_EQ(port.readScon(sfr), sfr::RI | sfr::TI);
}

TEST_F(SerialPortTest, WritingSbufTransmitsWithoutStoringIt) {
    std::vector<uint8_t> sent;
    port.transmit = [&](uint8_t byte) { sent.push_back(byte); };
    sbuf() = 0x33;
    for (uint8_t byte : {0x41, 0x00, 0x1B, 0x0D, 0x0A, 0xFF}) port.writeSbuf(byte);
    EXPECT_EQ(sent, (std::vector<uint8_t>{0x41, 0x00, 0x1B, 0x0D, 0x0A, 0xFF}));
    EXPECT_EQ(sbuf(), 0x33);
    EXPECT_EQ(port.readSbuf(sfr), 0x33);
}

TEST_F(SerialPortTest, WritingSbufWithNoReceiverIsHarmless) {
    // No transmit callback was assigned, so the byte has nowhere to go and the write must cope
    // with that.
    port.writeSbuf(0x41);
    EXPECT_EQ(sbuf(), 0x00);
}

TEST_F(SerialPortTest, ReceiveOverwritesAWaitingByte) {
    scon() = 0x50;
    serialReceive(sfr, 'a');
    // 0x50 with RI (0x01) is 0x51. The second byte finds RI set already, so SCON stays the same
    // while 'a' is lost to 'b'.
    EXPECT_EQ(scon(), 0x51);
    serialReceive(sfr, 'b');
    EXPECT_EQ(port.readSbuf(sfr), 'b');
    EXPECT_EQ(scon(), 0x51);
}

TEST_F(SerialPortTest, InputIsTakenOnlyWhileRiIsClear) {
    std::deque<uint8_t> waiting{'x', 'y'};
    int asked = 0;
    port.takeInput = [&](uint8_t& byte) {
        ++asked;
        if (waiting.empty()) return false;
        byte = waiting.front();
        waiting.pop_front();
        return true;
    };

    EXPECT_EQ(port.readScon(sfr), sfr::RI | sfr::TI);
    EXPECT_EQ(port.readSbuf(sfr), 'x');
    // The program has not taken 'x' yet: 'y' must wait.
    port.readScon(sfr);
    port.readScon(sfr);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(port.readSbuf(sfr), 'x');

    scon() &= static_cast<uint8_t>(~sfr::RI);
    EXPECT_EQ(port.readScon(sfr) & sfr::RI, sfr::RI);
    EXPECT_EQ(port.readSbuf(sfr), 'y');

    scon() &= static_cast<uint8_t>(~sfr::RI);
    EXPECT_EQ(port.readScon(sfr), sfr::TI);  // nothing left: RI stays clear
    EXPECT_EQ(port.readSbuf(sfr), 'y');
    // Three questions in all: one got 'x', one got 'y' and one found the queue empty; the two
    // reads with RI set asked nothing.
    EXPECT_EQ(asked, 3);
}

TEST_F(SerialPortTest, ReadingSbufTakesNoInput) {
    int asked = 0;
    // The comma expression counts the call and then returns false, meaning no byte.
    port.takeInput = [&](uint8_t&) { return ++asked, false; };
    port.readSbuf(sfr);
    EXPECT_EQ(asked, 0);
}

}  // namespace
}  // namespace tarno

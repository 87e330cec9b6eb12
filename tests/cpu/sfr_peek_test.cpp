/*
 * Checks that looking at special function registers does not disturb the devices behind them. The
 * fixture attaches a recording serial port and link to a reset machine, so a peek that reached
 * either would show in its log. Single peeks are compared with readSfr or with the stored bytes,
 * and the snapshot with single peeks.
 */
#include "cpu/sfr_peek.h"

#include <gtest/gtest.h>

#include "cpu/addressing.h"
#include "recording_peripherals.h"

namespace tarno::test {
namespace {

class SfrPeek : public ::testing::Test {
protected:
    Machine m;
    RecordingSerial serial;
    RecordingLink link;

    void SetUp() override {
        resetProcessor(m);
        m.serial = &serial;
        m.link = &link;
    }
};

TEST_F(SfrPeek, CoreRegistersReadAsADirectReadGivesThem) {
    m.cpu = CpuState{.a = 0x12, .b = 0x34, .psw = 0x99, .sp = 0x56, .dptr = 0xABCD, .pc = 0x0000};
    // A = 12 has even parity, so the composed PSW equals the stored one.
    m.cpu.psw = 0x98;
    for (uint8_t address : {sfr::ACC, sfr::B, sfr::PSW, sfr::SP, sfr::DPL, sfr::DPH, sfr::P0, sfr::TMOD}) {
        EXPECT_EQ(peekSfr(m, address), readSfr(m, address)) << std::hex << int{address};
    }
    EXPECT_EQ(peekSfr(m, sfr::DPL), 0xCD);
    EXPECT_EQ(peekSfr(m, sfr::DPH), 0xAB);
}

TEST_F(SfrPeek, SerialRegistersAreTheStoredBytesAndThePortIsNotAsked) {
    m.sfr.at(sfr::SCON) = 0x50;
    m.sfr.at(sfr::SBUF) = 0x41;
    EXPECT_EQ(peekSfr(m, sfr::SCON), 0x50);
    EXPECT_EQ(peekSfr(m, sfr::SBUF), 0x41);
    EXPECT_TRUE(serial.log.empty());
    EXPECT_EQ(m.sfr.at(sfr::SCON), 0x50) << "a peek set RI";
}

TEST_F(SfrPeek, WithHardwareEmulationTheTargetIsNotAsked) {
    m.hardwareEmulation = true;
    m.sfr.at(sfr::P1) = 0x5A;
    const auto bytes = sfrSnapshot(m);
    // The snapshot begins at address 80, so P1 (90) sits at index 10 hex.
    EXPECT_EQ(bytes[sfr::P1 - 0x80], 0x5A);
    EXPECT_EQ(bytes[sfr::P0 - 0x80], 0xFF);
    EXPECT_TRUE(link.log.empty());
}

TEST_F(SfrPeek, SnapshotHoldsEveryAddressInOrder) {
    // Neighbouring addresses get different values, so a shifted snapshot would show. ACC (E0) gets
    // 60 here, yet must read EE, since A comes from m.cpu.
    for (unsigned i = 0; i < 128; ++i) m.sfr.bytes[i] = static_cast<uint8_t>(i);
    m.cpu.a = 0xEE;
    const auto bytes = sfrSnapshot(m);
    for (unsigned i = 0; i < 128; ++i) {
        EXPECT_EQ(bytes[i], peekSfr(m, static_cast<uint8_t>(0x80 + i))) << i;
    }
    EXPECT_EQ(bytes[sfr::ACC - 0x80], 0xEE);
}

}  // namespace
}  // namespace tarno::test

// The bytes on the hardware link's wire, with a fake target board at the far
// end. The link's waits are checked on a line of their own clock
// (hardware_link_timing_test.cpp); here every reply may take as long as a
// busy machine needs to run the fake target's thread.
#include "io/hardware_link.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <array>
#include <chrono>

#include "../cpu/machine_image.h"
#include "cpu/addressing.h"
#include "io/uart_device.h"
#include "support/pseudo_terminal.h"

namespace tarno::test {
namespace {

// The device with a reply wait that only a target that never answers runs out.
class PatientLine : public LinkLine {
public:
    explicit PatientLine(UartDevice& device) : device_(device) {}
    bool failed() const override { return device_.failed(); }
    const std::string& failure() const override { return device_.failure(); }
    bool sendByte(uint8_t byte, std::chrono::milliseconds limit) override { return device_.sendByte(byte, limit); }
    std::optional<uint8_t> waitByte(std::chrono::microseconds) override { return device_.waitByte(waitForReply); }
    void discardInput() override { device_.discardInput(); }

private:
    static constexpr std::chrono::microseconds waitForReply = patience;
    UartDevice& device_;
};

// A write of this to FF after the bytes a test looks at: once it has come,
// they have too.
const Bytes endMark{0x7F, 0xE7};

class LinkWire : public ::testing::Test {
protected:
    void SetUp() override { connect(FakeTarget::Answer::AtOnce); }

    // patient: replies are waited for as long as they take; otherwise the
    // link waits on the device itself, as TARNO's does.
    void connect(FakeTarget::Answer answer, bool patient = true) {
        target.reset();
        link.reset();
        patientLine.reset();
        device.reset();
        UartOpening opening = UartDevice::open(line.path(), LineSettings{28800, true});
        ASSERT_TRUE(opening.device) << opening.error;
        device = std::move(opening.device);
        if (patient) patientLine.emplace(*device);
        link.emplace(patient ? static_cast<LinkLine&>(*patientLine) : *device);
        link->failed = [this](const std::string& why) { failures.push_back(why); };
        resetProcessor(m);
        m.link = &*link;
        m.hardwareEmulation = true;
        target = std::make_unique<FakeTarget>(line, answer);
    }

    // Runs the instruction at 0000 and gives what the target received for it.
    Bytes step(std::initializer_list<uint8_t> code) {
        target->clear();
        loadCode(m, 0x0000, code);
        m.cpu.pc = 0x0000;
        stepOnce(m);
        return receivedUntilHere();
    }
    // What the target has received since the last clear, up to now.
    Bytes receivedUntilHere() {
        link->linkWriteSfr(0xFF, endMark[1]);
        return target->receivedBefore(endMark);
    }

    TestLine line;
    std::unique_ptr<UartDevice> device;
    std::optional<PatientLine> patientLine;
    std::optional<HardwareLink> link;
    std::unique_ptr<FakeTarget> target;
    std::vector<std::string> failures;
    Machine m;
};

TEST_F(LinkWire, ByteWriteSendsAddressLessEightyThenValue) {
    EXPECT_EQ(hexBytes(step({0x75, 0x90, 0x55})), "10 55");  // MOV P1,#55
    EXPECT_EQ(target->reg(0x90), 0x55);
    EXPECT_EQ(m.sfr.at(0x90), 0x55);
}

TEST_F(LinkWire, ByteReadSendsTheAddressAndTakesTheAnswer) {
    target->setReg(0x90, 0xA7);
    EXPECT_EQ(hexBytes(step({0xE5, 0x90})), "90");  // MOV A,P1
    EXPECT_EQ(m.cpu.a, 0xA7);
    EXPECT_EQ(m.sfr.at(0x90), 0xFF) << "a forwarded read is not stored";
}

TEST_F(LinkWire, BitWriteSendsTheLocalByteWhateverTheTargetHolds) {
    EXPECT_EQ(hexBytes(step({0x75, 0x90, 0x00})), "10 00");  // MOV P1,#00
    target->setReg(0x90, 0xF0);
    EXPECT_EQ(hexBytes(step({0xD2, 0x93})), "10 08");  // SETB P1.3
    EXPECT_EQ(target->reg(0x90), 0x08);
}

TEST_F(LinkWire, CplReadsTheTargetBitAndSendsTheLocalByteWithItsInverse) {
    step({0x75, 0x90, 0x41});   // MOV P1,#41
    target->setReg(0x90, 0x08);  // the target's bit 3 is set
    EXPECT_EQ(hexBytes(step({0xB2, 0x93})), "90 10 41");  // CPL P1.3
    target->setReg(0x90, 0x00);
    EXPECT_EQ(hexBytes(step({0xB2, 0x93})), "90 10 49");
}

TEST_F(LinkWire, ReadModifyWriteReadsFromTheTargetAndSendsTheResult) {
    target->setReg(0xA0, 0x0F);
    EXPECT_EQ(hexBytes(step({0x43, 0xA0, 0x30})), "A0 20 3F");  // ORL P2,#30
    EXPECT_EQ(target->reg(0xA0), 0x3F);
}

TEST_F(LinkWire, CoreRegistersAndTheSerialPortAreNeverForwarded) {
    const std::array<std::pair<const char*, Bytes>, 8> programs{{
        {"MOV A,SBUF", {0xE5, 0x99}},
        {"MOV SCON,#50", {0x75, 0x98, 0x50}},
        {"MOV SP,#30", {0x75, 0x81, 0x30}},
        {"MOV ACC,#1", {0x75, 0xE0, 0x01}},
        {"MOV B,#2", {0x75, 0xF0, 0x02}},
        {"MOV PSW,#0", {0x75, 0xD0, 0x00}},
        {"MOV DPL,#3", {0x75, 0x82, 0x03}},
        {"INC DPH", {0x05, 0x83}},
    }};
    for (const auto& [name, code] : programs) {
        target->clear();
        loadCode(m, 0x0000, std::span<const uint8_t>(code));
        m.cpu.pc = 0x0000;
        stepOnce(m);
        EXPECT_EQ(hexBytes(receivedUntilHere()), "") << name;
    }
}

TEST_F(LinkWire, ShowingTheSfrListAsksOnceForEachForwardedRegister) {
    // The SFR window's rows, P0 to PCON, read in list order.
    constexpr std::array<uint8_t, 20> shown{0x80, 0x90, 0xA0, 0xB0, 0xB8, 0xA8, 0x89, 0x88, 0xC8, 0x8C,
                                            0x8A, 0x8D, 0x8B, 0xCD, 0xCC, 0xCB, 0xCA, 0x98, 0x99, 0x87};
    target->clear();
    for (uint8_t address : shown) readDirect(m, address);
    EXPECT_EQ(hexBytes(target->received(18)),
              "80 90 A0 B0 B8 A8 89 88 C8 8C 8A 8D 8B CD CC CB CA 87");
    writeDirect(m, 0x89, 0x21);  // a change made in the list
    EXPECT_EQ(hexBytes(target->received(20)).substr(54), "09 21");
}

TEST_F(LinkWire, SilentTargetGivesZeroAfterTheWait) {
    connect(FakeTarget::Answer::Never, false);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(link->linkReadSfr(0x90), 0x00);
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_GE(waited, linkReplyWait);
    EXPECT_TRUE(failures.empty()) << "a silent target is no failure";
}

TEST_F(LinkWire, NoiseInTheReceiverIsNoAnswer) {
    target->setReg(0x90, 0x5A);
    line.send({0x77});  // a stray byte before the request
    pollfd stray{device->descriptor(), POLLIN, 0};
    ASSERT_EQ(::poll(&stray, 1, 60'000), 1) << "the stray byte never reached the receiver";
    EXPECT_EQ(link->linkReadSfr(0x90), 0x5A);
}

TEST_F(LinkWire, FarEndClosedIsToldOnceAndNothingHangs) {
    target.reset();
    line.closeMaster();
    EXPECT_EQ(link->linkReadSfr(0x90), 0x00);
    link->linkWriteSfr(0x90, 0x12);
    EXPECT_EQ(link->linkReadSfr(0xA0), 0x00);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].rfind(line.path() + ": ", 0), 0u) << failures[0];
}

}  // namespace
}  // namespace tarno::test

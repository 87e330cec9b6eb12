// The bytes on the hardware link's wire, with a fake target board at the far end.
#include "io/hardware_link.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

#include "../cpu/machine_image.h"
#include "cpu/addressing.h"
#include "support/pseudo_terminal.h"

namespace tarno::test {
namespace {

class LinkWire : public ::testing::Test {
protected:
    void SetUp() override { connect(FakeTarget::Answer::AtOnce); }

    void connect(FakeTarget::Answer answer, std::chrono::milliseconds lateness = 150ms) {
        target.reset();
        link.reset();
        device.reset();
        UartOpening opening = UartDevice::open(line.path(), LineSettings{28800, true});
        ASSERT_TRUE(opening.device) << opening.error;
        device = std::move(opening.device);
        link.emplace(*device);
        link->failed = [this](const std::string& why) { failures.push_back(why); };
        resetProcessor(m);
        m.link = &*link;
        m.hardwareEmulation = true;
        target = std::make_unique<FakeTarget>(line, answer, lateness);
    }

    // Runs the instruction at 0000 and gives what the target received for it.
    Bytes step(std::initializer_list<uint8_t> code) {
        target->clear();
        loadCode(m, 0x0000, code);
        m.cpu.pc = 0x0000;
        stepOnce(m);
        return target->receivedSoFar();
    }

    TestLine line;
    std::unique_ptr<UartDevice> device;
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
        EXPECT_EQ(hexBytes(target->receivedSoFar()), "") << name;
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
    connect(FakeTarget::Answer::Never);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(link->linkReadSfr(0x90), 0x00);
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_GE(waited, linkReplyWait);
    EXPECT_TRUE(failures.empty()) << "a silent target is no failure";
}

TEST_F(LinkWire, LateReplyIsThrownAwayBeforeTheNextRequest) {
    connect(FakeTarget::Answer::TooLate);
    target->setReg(0x90, 0x11);
    EXPECT_EQ(link->linkReadSfr(0x90), 0x00);  // the answer comes after the wait
    std::this_thread::sleep_for(200ms);         // and is now in the receiver
    target->setReg(0xA0, 0x22);
    // The next request must not take P1's late answer as P2's: it gets none in time either.
    EXPECT_EQ(link->linkReadSfr(0xA0), 0x00);
    std::this_thread::sleep_for(200ms);
    connect(FakeTarget::Answer::AtOnce);
    target->setReg(0xA0, 0x22);
    EXPECT_EQ(link->linkReadSfr(0xA0), 0x22);
}

// A target a little slower than the reply wait: its late answer reaches the
// receiver while the next request waits for its own, and must not pass for it.
TEST_F(LinkWire, LateAnswerIsNeverTakenByTheNextReadBackToBack) {
    for (const auto lateness : {70ms, 85ms, 100ms}) {
        SCOPED_TRACE(testing::Message() << "answer " << lateness.count() << " ms late");
        connect(FakeTarget::Answer::LateOnce, lateness);
        target->setReg(0xB0, 0x33);  // P3
        target->setReg(0x8A, 0x44);  // TL0
        EXPECT_EQ(link->linkReadSfr(0xB0), 0x00);
        EXPECT_EQ(link->linkReadSfr(0x8A), 0x44) << "P3's late answer was taken as TL0's";
        EXPECT_EQ(hexBytes(target->received(2)), "B0 8A");
    }
}

TEST_F(LinkWire, ReadAfterATimeOutWaitsOnlyForTheLineToBeQuiet) {
    connect(FakeTarget::Answer::Never);
    using Clock = std::chrono::steady_clock;
    EXPECT_EQ(link->linkReadSfr(0x90), 0x00);
    // Nothing comes: the next request goes out one reply wait after the time-out.
    auto started = Clock::now();
    EXPECT_EQ(link->linkReadSfr(0x90), 0x00);
    EXPECT_GE(Clock::now() - started, 2 * linkReplyWait);
    EXPECT_LT(Clock::now() - started, 2 * linkReplyWait + 100ms);
    // A line that was quiet long enough since the time-out costs nothing more.
    std::this_thread::sleep_for(linkReplyWait + 10ms);
    started = Clock::now();
    EXPECT_EQ(link->linkReadSfr(0x90), 0x00);
    EXPECT_LT(Clock::now() - started, linkReplyWait + 50ms);
}

TEST_F(LinkWire, LineThatNeverFallsQuietHoldsTheReadOnlyForAWhile) {
    connect(FakeTarget::Answer::Never);
    EXPECT_EQ(link->linkReadSfr(0x90), 0x00);
    std::atomic<bool> stop{false};
    std::thread chatter([&] {
        while (!stop) {
            line.send({0x55});
            std::this_thread::sleep_for(5ms);
        }
    });
    const auto started = std::chrono::steady_clock::now();
    link->linkReadSfr(0xA0);
    const auto waited = std::chrono::steady_clock::now() - started;
    stop = true;
    chatter.join();
    EXPECT_GE(waited, linkQuietLimit);
    EXPECT_LT(waited, linkQuietLimit + linkReplyWait + 200ms);
    EXPECT_TRUE(failures.empty()) << "a chattering target is no failure";
}

TEST_F(LinkWire, NoiseInTheReceiverIsNoAnswer) {
    target->setReg(0x90, 0x5A);
    line.send({0x77});  // a stray byte before the request
    std::this_thread::sleep_for(20ms);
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

// The hardware link's waits, on a line whose clock moves only as the link
// waits: every reply wait, every wait for a quiet line and every late
// answer is exact here, on a machine of any speed and load.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "clocked_line.h"
#include "io/hardware_link.h"

namespace tarno::test {
namespace {

using namespace std::chrono_literals;
using Duration = ClockedLine::Duration;
constexpr auto never = std::optional<Duration>{};

class LinkTiming : public ::testing::Test {
protected:
    void SetUp() override {
        link.failed = [this](const std::string& why) { failures.push_back(why); };
    }
    // The times the requests and writes went out, from the line's start.
    std::vector<Duration> sentAt() const {
        std::vector<Duration> at;
        for (const auto& s : line.sent()) at.push_back(s.at);
        return at;
    }
    std::vector<uint8_t> sentBytes() const {
        std::vector<uint8_t> bytes;
        for (const auto& s : line.sent()) bytes.push_back(s.byte);
        return bytes;
    }

    ClockedLine line;
    HardwareLink link{line};
    std::vector<std::string> failures;
};

TEST_F(LinkTiming, SilentTargetGivesZeroAfterExactlyTheReplyWait) {
    line.replyDelays = {never};
    line.registers[0x10] = 0x5A;
    EXPECT_EQ(link.linkReadSfr(0x90), 0x00);
    EXPECT_EQ(line.elapsed(), linkReplyWait);
    EXPECT_TRUE(failures.empty()) << "a silent target is no failure";
}

TEST_F(LinkTiming, AnAnswerWithinTheWaitIsTaken) {
    line.replyDelays = {linkReplyWait - 1us};
    line.registers[0x10] = 0x5A;
    EXPECT_EQ(link.linkReadSfr(0x90), 0x5A);
    EXPECT_EQ(line.elapsed(), linkReplyWait - 1us);
}

TEST_F(LinkTiming, LateReplyIsThrownAwayBeforeTheNextRequest) {
    line.replyDelays = {150ms, 150ms};
    line.registers[0x10] = 0x11;  // P1
    line.registers[0x20] = 0x22;  // P2
    EXPECT_EQ(link.linkReadSfr(0x90), 0x00) << "the answer comes after the wait";
    line.pass(200ms);  // and is in the receiver now
    // The next request must not take P1's late answer as P2's: it gets none in time either.
    EXPECT_EQ(link.linkReadSfr(0xA0), 0x00);
    line.pass(200ms);
    EXPECT_EQ(link.linkReadSfr(0xA0), 0x22) << "answered at once, past the late one";
    EXPECT_EQ(sentBytes(), (std::vector<uint8_t>{0x90, 0xA0, 0xA0}));
}

// A target a little slower than the reply wait: its late answer reaches the
// receiver while the next request waits for the line to be quiet, and must
// not pass for that request's answer. Any answer less than two reply waits
// late is thrown away so.
TEST_F(LinkTiming, LateAnswerIsNeverTakenByTheNextReadBackToBack) {
    for (const Duration lateness : {Duration{70ms}, Duration{85ms}, Duration{100ms}, 2 * linkReplyWait - 1us}) {
        SCOPED_TRACE(testing::Message() << "answer " << lateness.count() << " us late");
        ClockedLine late;
        HardwareLink lateLink(late);
        late.replyDelays = {lateness};
        late.registers[0x30] = 0x33;  // P3
        late.registers[0x0A] = 0x44;  // TL0
        EXPECT_EQ(lateLink.linkReadSfr(0xB0), 0x00);
        EXPECT_EQ(lateLink.linkReadSfr(0x8A), 0x44) << "P3's late answer was taken as TL0's";
        ASSERT_EQ(late.sent().size(), 2u);
        EXPECT_EQ(late.sent()[1].byte, 0x8A);
        EXPECT_EQ(late.sent()[1].at, lateness + linkReplyWait) << "TL0's request waits a whole reply wait after P3's answer";
    }
}

TEST_F(LinkTiming, ReadAfterATimeOutWaitsOnlyForTheLineToBeQuiet) {
    line.replyDelays = {never, never, never};
    EXPECT_EQ(link.linkReadSfr(0x90), 0x00);
    // Nothing comes: the next request goes out one reply wait after the time-out.
    EXPECT_EQ(link.linkReadSfr(0x90), 0x00);
    // A line that was quiet long enough since the time-out costs nothing more.
    line.pass(linkReplyWait + 10ms);
    const Duration third = line.elapsed();
    EXPECT_EQ(link.linkReadSfr(0x90), 0x00);
    EXPECT_EQ(sentAt(), (std::vector<Duration>{0us, 2 * linkReplyWait, third}));
    EXPECT_EQ(line.elapsed(), third + linkReplyWait);
}

TEST_F(LinkTiming, LineThatNeverFallsQuietHoldsTheReadOnlyForAWhile) {
    line.replyDelays = {never, never};
    EXPECT_EQ(link.linkReadSfr(0x90), 0x00);
    // From here on a byte every 5 ms, for longer than the read may wait.
    const Duration start = line.elapsed();
    for (Duration at = start + 5ms; at < start + 3 * linkQuietLimit; at += 5ms) line.arrives(at, 0x55);
    link.linkReadSfr(0xA0);
    ASSERT_EQ(line.sent().size(), 2u);
    EXPECT_EQ(line.sent()[1].at, start + linkQuietLimit) << "the request went out once the quiet limit was reached";
    EXPECT_TRUE(failures.empty()) << "a chattering target is no failure";
}

TEST_F(LinkTiming, NoiseInTheReceiverIsNoAnswer) {
    line.registers[0x10] = 0x5A;
    line.arrives(0us, 0x77);  // a stray byte before the request
    line.pass(20ms);
    EXPECT_EQ(link.linkReadSfr(0x90), 0x5A);
}

}  // namespace
}  // namespace tarno::test

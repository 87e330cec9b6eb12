// Stepping back in timed mode with keys typed: a key waits in the serial
// port's queue until the receiver starts a frame for it, so the record holds
// it where it was queued and the queue goes back and forth with the machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "cpu/cycle.h"
#include "cpu/machine_copy.h"
#include "cpu/run_history.h"
#include "io/serial_port.h"
#include "support/xorshift_random.h"

namespace tarno::test {
namespace {

// An echo at 9600 baud from the serial interrupt, with Timer 0 interrupting
// every 250 cycles besides and main counting in a loop: the keys land
// between the other interrupts, at cycles the line decides.
void loadEcho(Machine& m) {
    m.timed.on = true;
    resetProcessor(m);
    const auto put = [&](uint16_t at, std::initializer_list<uint8_t> bytes) {
        for (const uint8_t b : bytes) (*m.program)[at++] = b;
    };
    put(0x0000, {0x02, 0x01, 0x00});  // LJMP 0100
    put(0x000B, {0x05, 0x31, 0x32});  // INC 31h; RETI
    put(0x0023, {
                    0x10, 0x98, 0x04,  // 0023 JBC RI,002A
                    0xC2, 0x99,        // 0026 CLR TI
                    0x32,              // 0028 RETI
                    0x00,              // 0029
                    0xE5, 0x99,        // 002A MOV A,SBUF
                    0xF5, 0x99,        // 002C MOV SBUF,A
                    0x05, 0x32,        // 002E INC 32h
                    0x32,              // 0030 RETI
                });
    put(0x0100, {
                    0x75, 0x89, 0x22,  // MOV TMOD,#22 (both timers auto-reload)
                    0x75, 0x8D, 0xFD,  // MOV TH1,#FD (9600 baud)
                    0x75, 0x8B, 0xFD,  // MOV TL1,#FD
                    0x75, 0x8C, 0x06,  // MOV TH0,#06
                    0x75, 0x98, 0x50,  // MOV SCON,#50
                    0x75, 0xA8, 0x92,  // MOV IE,#92 (EA, ES, ET0)
                    0xD2, 0x8E,        // SETB TR1
                    0xD2, 0x8C,        // SETB TR0
                    0x05, 0x30,        // loop: INC 30h
                    0x80, 0xFC,        // SJMP loop
                });
}

// The screen program's way with keys in timed mode: each goes into the
// port's queue at a poll and is recorded there. A poll comes at every byte
// the program sends and gives a few keys, or none while some still wait.
struct TimedRig {
    TimedRig(HistoryBounds bounds, uint32_t inputSeed)
        : machine(std::make_unique<Machine>(true)), history(bounds), inputs(inputSeed) {
        loadEcho(*machine);
        port.transmit = [this](uint8_t byte) {
            sent.push_back(byte);
            if (typing) machine->keyRequest.store(true, std::memory_order_relaxed);
        };
        machine->serial = &port;
        machine->hooks.keyboardPoll = [this] {
            if (!typing) return true;
            const uint32_t burst = port.timedKeys.empty() ? 1 + inputs.below(3) : inputs.below(3);
            for (uint32_t n = burst; n > 0 && port.timedKeys.size() < SerialPort::timedKeyLimit; --n) {
                const uint8_t key = inputs.byte();
                port.timedKeys.push_back(key);
                ++keysDelivered;
                history.inputArrived(key);
            }
            return !history.inputWaiting();
        };
        // The first key comes as the run begins; the echoes bring the rest.
        machine->hooks.onBeginRun = [this] {
            if (typing) machine->keyRequest.store(true, std::memory_order_relaxed);
        };
    }
    PortCounterRefs counters() { return {port.written, keysDelivered, &port.timedKeys}; }
    RunResult run(uint64_t count) {
        history.sync(*machine, counters().get());
        beginRun(*machine);
        const RunResult r = history.run(*machine, counters(), RunLimits{count, {}, false});
        endRun(*machine);
        history.settle(*machine, counters().get(), false);
        return r;
    }
    void step() {
        history.sync(*machine, counters().get());
        beginRun(*machine);
        const StepOutcome outcome = stepInstruction(*machine);
        endRun(*machine);
        history.stepped(*machine, counters(), outcome == StepOutcome::Executed ? 1 : 0);
        history.settle(*machine, counters().get(), false);
    }
    void moveTo(uint64_t count) {
        history.sync(*machine, counters().get());
        history.moveTo(*machine, counters(), count);
    }

    std::unique_ptr<Machine> machine;
    SerialPort port;
    uint64_t keysDelivered = 0;
    RunHistory history;
    Random inputs;
    bool typing = true;
    std::vector<uint8_t> sent;
};

// What of two rigs differs: the machine (timers and all), the port's counts, its queue.
std::string differences(const TimedRig& a, const TimedRig& b) {
    std::string text;
    if (!sameMachine(*a.machine, *b.machine)) text += " machine";
    if (a.port.written != b.port.written) text += " written";
    if (a.keysDelivered != b.keysDelivered) text += " keys";
    if (a.port.timedKeys != b.port.timedKeys) text += " queue";
    return text;
}

class TimedHistory : public ::testing::TestWithParam<uint64_t> {};

// Run with keys, step back K, go forward K again (in steps and a run): the
// same machine, counts and queue as the run that was never interrupted,
// with snapshots so close that some fall between a key queued and taken.
TEST_P(TimedHistory, BackKAndForwardKAgainMatchesTheUninterruptedRun) {
    Random random(0x7153 + static_cast<uint32_t>(GetParam()));
    uint64_t queuedAtAMove = 0;
    for (int round = 0; round < 6; ++round) {
        const uint32_t inputSeed = random.next();
        const HistoryBounds bounds{std::size_t{64} << 20, GetParam()};
        TimedRig straight(bounds, inputSeed);
        TimedRig again(bounds, inputSeed);
        const uint64_t n = 10'000 + random.below(20'000);
        straight.run(n);
        again.run(n);
        ASSERT_EQ(differences(straight, again), "");
        ASSERT_GT(straight.machine->iram[0x32], 0) << "no key was echoed";
        const uint64_t k = 1 + random.below(static_cast<uint32_t>(n));
        again.moveTo(n - k);
        queuedAtAMove += again.port.timedKeys.empty() ? 0 : 1;
        again.typing = false;
        const std::size_t sentBefore = again.sent.size();
        const uint64_t stepped = std::min<uint64_t>(k / 2, 9);
        for (uint64_t s = 0; s < stepped; ++s) again.step();
        again.run(k - stepped);
        EXPECT_EQ(differences(straight, again), "") << "round " << round << ", back " << k;
        // Going forward sends again what the stretch sent the first time.
        const std::vector<uint8_t> resent(again.sent.begin() + static_cast<std::ptrdiff_t>(sentBefore), again.sent.end());
        ASSERT_LE(resent.size(), straight.sent.size());
        EXPECT_TRUE(std::equal(resent.begin(), resent.end(), straight.sent.end() - static_cast<std::ptrdiff_t>(resent.size())))
            << "round " << round;
    }
    // Some moves ended with keys waiting in the queue, which the run after them took.
    EXPECT_GT(queuedAtAMove, 0u);
}

// Back to the start and forward to the end by moves alone.
TEST_P(TimedHistory, BackToTheStartAndForwardToTheEnd) {
    TimedRig rig(HistoryBounds{std::size_t{64} << 20, GetParam()}, 42);
    const MachineImage start = captureMachine(*rig.machine);
    rig.run(30'000);
    const MachineImage end = captureMachine(*rig.machine);
    const std::deque<uint8_t> queuedAtTheEnd = rig.port.timedKeys;
    const uint64_t keys = rig.keysDelivered;
    rig.moveTo(0);
    EXPECT_TRUE(sameMachine(*rig.machine, start));
    EXPECT_EQ(rig.port.written, 0u);
    EXPECT_EQ(rig.port.timedKeys.size(), rig.keysDelivered) << "the first keys, given at the first poll, wait";
    rig.moveTo(30'000);
    EXPECT_TRUE(sameMachine(*rig.machine, end));
    EXPECT_EQ(rig.port.timedKeys, queuedAtTheEnd);
    EXPECT_EQ(rig.keysDelivered, keys);
}

INSTANTIATE_TEST_SUITE_P(Intervals, TimedHistory, ::testing::Values(uint64_t{61}, uint64_t{997}, uint64_t{1} << 23),
                         [](const auto& info) { return "snapshot_every_" + std::to_string(info.param); });

}  // namespace
}  // namespace tarno::test

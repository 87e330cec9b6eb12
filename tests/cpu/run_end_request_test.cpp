// A device that fails in the middle of an instruction ends the run before the next one.
#include <gtest/gtest.h>

#include "cpu/cycle.h"
#include "machine_image.h"
#include "recording_peripherals.h"

namespace tarno::test {
namespace {

// A serial port whose transmitter dies on the first byte.
class DyingSerial : public RecordingSerial {
public:
    explicit DyingSerial(Machine& m) : machine(m) {}
    void writeSbuf(uint8_t byte) override {
        RecordingSerial::writeSbuf(byte);
        requestRunEnd(machine);
    }
    Machine& machine;
};

class RunEndRequest : public ::testing::Test {
protected:
    void SetUp() override {
        resetProcessor(m);
        m.serial = &serial;
        m.hooks.keyboardPoll = [this] {
            ++keyPolls;
            return true;
        };
        // 0000 INC A; 0001 MOV SBUF,A; 0003 INC B; 0005 SJMP 0000
        loadCode(m, 0x0000, {0x04, 0xF5, 0x99, 0x05, 0xF0, 0x80, 0xF9});
    }
    Machine m;
    DyingSerial serial{m};
    int keyPolls = 0;
};

TEST_F(RunEndRequest, RunStopsRightAfterTheFailingInstruction) {
    beginRun(m);
    const RunResult result = runInstructions(m, RunLimits{1000, {}, false});
    endRun(m);
    EXPECT_EQ(result.stop, RunStop::UserStop);
    EXPECT_EQ(result.executed, 2u);
    EXPECT_EQ(m.cpu.pc, 0x0003);
    EXPECT_EQ(keyPolls, 0) << "no key is read for it";
}

TEST_F(RunEndRequest, AStepFindsItSetAndTheNextRunStartsClear) {
    m.cpu.pc = 0x0001;
    beginRun(m);
    EXPECT_EQ(stepInstruction(m), StepOutcome::Executed);
    endRun(m);
    EXPECT_TRUE(m.endRunRequest);
    m.serial = nullptr;
    beginRun(m);
    EXPECT_FALSE(m.endRunRequest);
    EXPECT_EQ(runInstructions(m, RunLimits{10, {}, false}).stop, RunStop::Count);
    endRun(m);
}

}  // namespace
}  // namespace tarno::test

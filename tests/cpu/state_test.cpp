/*
 * Checks the machine's state around execution: what a reset leaves, whether program and external
 * memory share a block, and how PSW is split and rebuilt around a run. beginRun copies CY, AC and
 * OV from PSW into m.flags; endRun puts them back and takes P from A. Both clear the key request
 * and call their hook.
 */
#include <gtest/gtest.h>

#include "cpu/state.h"
#include "machine_image.h"

namespace tarno::test {
namespace {

TEST(ResetProcessor, SetsTheStartUpValues) {
    Machine m;
    // Everything is dirtied first, so a field the reset skipped would keep its old value and fail
    // below.
    m.cpu = {0x11, 0x22, 0xFF, 0x44, 0x5555, 0x6666};
    m.iram.fill(0xAA);
    m.sfr.bytes.fill(0xAA);
    m.program->fill(0xAA);
    m.external->fill(0xAA);
    m.trace.entries.fill(0x1234);
    m.trace.next = 77;

    resetProcessor(m);

    EXPECT_EQ(m.cpu.a, 0x00);
    EXPECT_EQ(m.cpu.b, 0x00);
    EXPECT_EQ(m.cpu.psw, 0x00);
    EXPECT_EQ(m.cpu.sp, 0x07);
    EXPECT_EQ(m.cpu.dptr, 0x0000);
    EXPECT_EQ(m.cpu.pc, 0x0000);
    for (unsigned address = 0x80; address <= 0xFF; ++address) {
        // The four port latches start at FF. SP's address, 81, is expected to hold 00 here
        // although SP is 07, because the live value is in m.cpu.
        const bool port = address == 0x80 || address == 0x90 || address == 0xA0 || address == 0xB0;
        EXPECT_EQ(m.sfr.at(static_cast<uint8_t>(address)), port ? 0xFF : 0x00) << hex(address, 2);
    }
    for (uint8_t byte : m.iram) ASSERT_EQ(byte, 0x00);
    for (uint8_t byte : *m.program) ASSERT_EQ(byte, 0x00);
    for (uint8_t byte : *m.external) ASSERT_EQ(byte, 0x00);
    for (uint16_t entry : m.trace.entries) ASSERT_EQ(entry, 0x0000);
    EXPECT_EQ(m.trace.next, 0);
}

TEST(Machine, SeparateBlocksUnlessOverlapped) {
    Machine separate;
    EXPECT_FALSE(separate.overlapped());
    EXPECT_NE(separate.program, separate.external);

    Machine overlapped(true);
    EXPECT_TRUE(overlapped.overlapped());
    EXPECT_EQ(overlapped.program, overlapped.external);
    (*overlapped.external)[0x1234] = 0x5A;
    EXPECT_EQ((*overlapped.program)[0x1234], 0x5A);
}

TEST(RunBracket, BeginRunTakesTheFlagsAndCallsRunControl) {
    Machine m;
    resetProcessor(m);
    m.cpu.psw = 0xC4;
    m.keyRequest = true;
    bool begun = false;
    m.hooks.onBeginRun = [&] {
        // The request is already clear when the hook runs, so a hook may arm it again for the run
        // that is starting.
        EXPECT_FALSE(m.keyRequest.load());
        begun = true;
    };
    beginRun(m);
    EXPECT_TRUE(begun);
    EXPECT_FALSE(m.keyRequest.load());
    EXPECT_TRUE(m.flags.cy);
    EXPECT_TRUE(m.flags.ac);
    EXPECT_TRUE(m.flags.ov);

    // 38 sets only F0, RS1 and RS0, so flags left from the first run must be overwritten, not
    // merged.
    m.cpu.psw = 0x38;
    beginRun(m);
    EXPECT_FALSE(m.flags.cy);
    EXPECT_FALSE(m.flags.ac);
    EXPECT_FALSE(m.flags.ov);
}

TEST(RunBracket, EndRunComposesPswAndCallsRunControl) {
    Machine m;
    resetProcessor(m);
    beginRun(m);
    m.flags = {true, false, true};
    m.cpu.psw = 0x3B;  // F0 RS1 RS0 F1 kept; a stale P dropped
    m.cpu.a = 0x07;
    m.keyRequest = true;
    bool ended = false;
    m.hooks.onEndRun = [&] { ended = true; };
    endRun(m);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(m.keyRequest.load());
    // CY, then F0 RS1 RS0, OV, F1, and P, which is 1 because A = 07 has three bits set.
    EXPECT_EQ(m.cpu.psw, 0x80 | 0x38 | 0x04 | 0x02 | 0x01);
}

// P put in between runs is shown until the next step ends; F1 is kept.
TEST(RunBracket, ParityLastsOnlyUntilTheNextStepButF1IsKept) {
    struct Row {
        uint8_t edited, afterStep;
    };
    for (const Row row : {Row{0x02, 0x02}, Row{0x01, 0x00}}) {
        Machine m;
        resetProcessor(m);
        m.cpu.psw = row.edited;
        stepOnce(m);  // NOP
        EXPECT_EQ(m.cpu.psw, row.afterStep) << hex(row.edited, 2);
    }
}

TEST(RunBracket, EndRunGivesParityOfA) {
    Machine m;
    resetProcessor(m);
    // Loaded after the reset, which clears program memory. A = 01 has one bit set, so P is 1; A =
    // 03 has two, so P is 0.
    loadCode(m, 0, {0x74, 0x01, 0x74, 0x03});  // MOV A,#01; MOV A,#03
    stepOnce(m);
    EXPECT_EQ(m.cpu.psw, 0x01);
    stepOnce(m);
    EXPECT_EQ(m.cpu.psw, 0x00);
}

}  // namespace
}  // namespace tarno::test

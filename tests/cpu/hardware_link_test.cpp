// What the target hardware sees of each instruction while hardware emulation is on.
#include <gtest/gtest.h>

#include <vector>

#include "machine_image.h"
#include "recording_peripherals.h"

namespace tarno::test {
namespace {

class HardwareLink : public ::testing::Test {
protected:
    void SetUp() override {
        resetProcessor(m);
        m.link = &link;
        m.hardwareEmulation = true;
    }
    // Runs one instruction at 0000, from a fresh log.
    void step(std::span<const uint8_t> code) {
        loadCode(m, 0x0000, code);
        m.cpu.pc = 0x0000;
        link.log.clear();
        stepOnce(m);
    }
    void step(std::initializer_list<uint8_t> code) { step(std::span<const uint8_t>(code.begin(), code.size())); }
    Machine m;
    RecordingLink link;
};

TEST_F(HardwareLink, ByteWriteStoresLocallyThenSends) {
    step({0x75, 0x90, 0x55});  // MOV P1,#55
    EXPECT_EQ(link.log, (Log{"W90=55"}));
    EXPECT_EQ(m.sfr.at(0x90), 0x55);
}

TEST_F(HardwareLink, ByteReadAsksTheTargetAndDoesNotStore) {
    link.answer = 0x3C;
    step({0xE5, 0x90});  // MOV A,P1
    EXPECT_EQ(link.log, (Log{"R90"}));
    EXPECT_EQ(m.cpu.a, 0x3C);
    EXPECT_EQ(m.sfr.at(0x90), 0xFF);
}

TEST_F(HardwareLink, BitWriteSendsTheWholeLocalByte) {
    step({0x75, 0x90, 0x00});  // MOV P1,#00
    link.answer = 0xFF;
    step({0xD2, 0x93});  // SETB P1.3
    EXPECT_EQ(link.log, (Log{"W90=08"}));
    step({0xC2, 0x93});  // CLR P1.3
    EXPECT_EQ(link.log, (Log{"W90=00"}));
}

TEST_F(HardwareLink, CplReadsTheTargetBitAndSendsTheLocalByte) {
    step({0x75, 0x90, 0x41});  // MOV P1,#41
    link.answer = 0x08;        // the target's bit 3 is set
    step({0xB2, 0x93});        // CPL P1.3
    EXPECT_EQ(link.log, (Log{"R90", "W90=41"}));
    link.answer = 0x00;
    step({0xB2, 0x93});
    EXPECT_EQ(link.log, (Log{"R90", "W90=49"}));
}

TEST_F(HardwareLink, JbcWritesOnlyWhenTheBitWasSet) {
    link.answer = 0x00;
    step({0x10, 0x90, 0x10});  // JBC P1.0,rel
    EXPECT_EQ(link.log, (Log{"R90"}));
    EXPECT_EQ(m.cpu.pc, 0x0003);
    link.answer = 0x01;
    step({0x10, 0x90, 0x10});
    EXPECT_EQ(link.log, (Log{"R90", "W90=FE"}));
    EXPECT_EQ(m.cpu.pc, 0x0013);
}

TEST_F(HardwareLink, ReadModifyWriteReadsOnceThenWritesOnce) {
    struct Row {
        const char* what;
        std::vector<uint8_t> code;
        Log expected;
    };
    const Row rows[] = {
        {"INC P1", {0x05, 0x90}, {"R90", "W90=11"}},
        {"DEC P1", {0x15, 0x90}, {"R90", "W90=0F"}},
        {"ANL P1,#0F", {0x53, 0x90, 0x0F}, {"R90", "W90=00"}},
        {"ORL P1,#0F", {0x43, 0x90, 0x0F}, {"R90", "W90=1F"}},
        {"XRL P1,A", {0x62, 0x90}, {"R90", "W90=13"}},
        {"ANL P1,A", {0x52, 0x90}, {"R90", "W90=00"}},
        {"XCH A,P1", {0xC5, 0x90}, {"R90", "W90=03"}},
        {"DJNZ P1,rel", {0xD5, 0x90, 0x00}, {"R90", "W90=0F"}},
        {"PUSH P1", {0xC0, 0x90}, {"R90"}},
        {"POP P1", {0xD0, 0x90}, {"W90=00"}},
        {"MOV P2,P1", {0x85, 0x90, 0xA0}, {"R90", "WA0=10"}},
        {"MOV C,P1.0", {0xA2, 0x90}, {"R90"}},
        {"MOV P1.0,C", {0x92, 0x90}, {"W90=FE"}},
        {"JB P1.4,rel", {0x20, 0x94, 0x00}, {"R90"}},
        {"ANL C,/P1.4", {0xB0, 0x94}, {"R90"}},
        {"CJNE A,P1,rel", {0xB5, 0x90, 0x00}, {"R90"}},
        {"ADD A,TL0", {0x25, 0x8A}, {"R8A"}},
        {"MOV TMOD,#21", {0x75, 0x89, 0x21}, {"W89=21"}},
    };
    for (const Row& row : rows) {
        resetProcessor(m);
        m.cpu.a = 0x03;
        link.answer = 0x10;
        step(row.code);
        EXPECT_EQ(link.log, row.expected) << row.what;
    }
}

TEST_F(HardwareLink, CoreAndSerialRegistersAreNeverForwarded) {
    const std::vector<std::vector<uint8_t>> programs = {
        {0x75, 0x98, 0x50},  // MOV SCON,#50
        {0xE5, 0x99},        // MOV A,SBUF
        {0xF5, 0x99},        // MOV SBUF,A
        {0xE5, 0x98},        // MOV A,SCON
        {0xD2, 0x99},        // SETB TI
        {0x20, 0x98, 0x00},  // JB RI,rel
        {0x75, 0x81, 0x30},  // MOV SP,#30
        {0xE5, 0xE0},        // MOV A,ACC
        {0x75, 0xF0, 0x01},  // MOV B,#01
        {0xE5, 0xD0},        // MOV A,PSW
        {0xD2, 0xD5},        // SETB F0
        {0x05, 0x82},        // INC DPL
        {0x15, 0x83},        // DEC DPH
        {0xC0, 0xE0},        // PUSH ACC
        {0xE2},              // MOVX A,[R0] takes P2 from the local copy
        {0xF3},              // MOVX [R1],A
    };
    for (const auto& code : programs) {
        step(code);
        EXPECT_TRUE(link.log.empty()) << "opcode " << hex(code[0], 2) << " sent " << link.log.front();
    }
}

TEST_F(HardwareLink, NothingIsSentWithEmulationOff) {
    m.hardwareEmulation = false;
    step({0x75, 0x90, 0x55});
    step({0xE5, 0x90});
    step({0xB2, 0x90});
    EXPECT_TRUE(link.log.empty());
    EXPECT_EQ(m.cpu.a, 0x55);
    EXPECT_EQ(m.sfr.at(0x90), 0x54);
}

// The SFR window reads and writes through the same paths between runs.
TEST_F(HardwareLink, ShellSideAccessesAreForwardedToo) {
    link.answer = 0x77;
    EXPECT_EQ(readDirect(m, 0x90), 0x77);
    writeDirect(m, 0xA8, 0x81);
    setBit(m, 0xC8 + 7);
    EXPECT_EQ(link.log, (Log{"R90", "WA8=81", "WC8=80"}));
}

}  // namespace
}  // namespace tarno::test

// The operand paths, as the shell calls them between runs and as instructions use them.
#include <gtest/gtest.h>

#include "cpu/addressing.h"
#include "machine_image.h"
#include "recording_peripherals.h"

namespace tarno::test {
namespace {

class Addressing : public ::testing::Test {
protected:
    void SetUp() override { resetProcessor(m); }
    // Runs the bytes at 0000 for count instructions.
    void run(std::initializer_list<uint8_t> code, uint64_t count) {
        loadCode(m, 0x0000, code);
        runFor(m, count);
    }
    Machine m;
};

TEST_F(Addressing, PswWritesAndReads) {
    struct Row {
        uint8_t written, a, reads;
    };
    constexpr Row rows[] = {
        {0x04, 0x00, 0x04},  // OV set
        {0x00, 0x00, 0x00},  // and cleared again
        {0x01, 0x00, 0x00},  // P follows A, not the write
        {0x00, 0x01, 0x01},
        {0xFF, 0x00, 0xFE},  // F1 (bit 1) kept, P follows A
        {0x02, 0x03, 0x02},
    };
    for (const Row& row : rows) {
        resetProcessor(m);
        m.cpu.a = row.a;
        run({0x75, 0xD0, row.written, 0xE5, 0xD0}, 2);  // MOV PSW,#v; MOV A,PSW
        EXPECT_EQ(m.cpu.a, row.reads) << "wrote " << hex(row.written, 2) << " with A=" << hex(row.a, 2);
    }
}

TEST_F(Addressing, BankSwitchTakesEffectAtTheNextAccess) {
    m.iram[0x08] = 0x11;
    m.iram[0x18] = 0x33;
    m.cpu.psw = 0x08;
    run({0xE8, 0xF5, 0x30, 0xD2, 0xD4, 0xE8}, 4);  // MOV A,R0; MOV 30h,A; SETB RS1; MOV A,R0
    EXPECT_EQ(m.iram[0x30], 0x11);
    EXPECT_EQ(m.cpu.a, 0x33);
    EXPECT_EQ(m.cpu.psw & 0x18, 0x18);
}

TEST_F(Addressing, BankSwitchByPswWriteWithinOneRun) {
    m.iram[0x00] = 0x01;
    m.iram[0x10] = 0x02;
    // MOV PSW,#10h; INC R0; MOV PSW,#00h; INC R0
    run({0x75, 0xD0, 0x10, 0x08, 0x75, 0xD0, 0x00, 0x08}, 4);
    EXPECT_EQ(m.iram[0x10], 0x03);
    EXPECT_EQ(m.iram[0x00], 0x02);
}

TEST_F(Addressing, DirectAndIndirectReachDifferentThings) {
    m.cpu.psw = 0x00;
    m.iram[0xD0] = 0x5A;
    m.iram[0x90] = 0x77;
    m.sfr.at(0x90) = 0x12;
    writeRegister(m, 0, 0xD0);
    writeRegister(m, 1, 0x90);
    EXPECT_EQ(readIndirect(m, 0), 0x5A);
    EXPECT_EQ(readIndirect(m, 1), 0x77);
    EXPECT_EQ(readDirect(m, 0x90), 0x12);
    beginRun(m);
    EXPECT_EQ(readDirect(m, 0xD0), parity(m));
    endRun(m);
}

TEST_F(Addressing, BitAddresses) {
    m.iram[0x20] = 0x80;
    m.iram[0x2F] = 0x80;
    m.sfr.at(0x80) = 0x01;
    m.cpu.a = 0x80;
    beginRun(m);
    m.flags.cy = true;
    for (uint8_t bit : {0x07, 0x7F, 0x80, 0xE7, 0xD7}) EXPECT_TRUE(readBit(m, bit)) << hex(bit, 2);
    for (uint8_t bit : {0x06, 0x78, 0x81, 0xE6, 0xD6}) EXPECT_FALSE(readBit(m, bit)) << hex(bit, 2);

    writeBit(m, 0x00, true);
    EXPECT_EQ(m.iram[0x20], 0x81);
    writeBit(m, 0xD7, false);
    EXPECT_FALSE(m.flags.cy);
    writeBit(m, 0xD6, true);
    EXPECT_TRUE(m.flags.ac);
    writeBit(m, 0xD2, true);
    EXPECT_TRUE(m.flags.ov);
    writeBit(m, 0xD0, true);  // P: no lasting effect
    writeBit(m, 0xD1, true);  // F1: kept like F0
    EXPECT_EQ(composePsw(m), 0x40 | 0x04 | 0x02 | 0x01);
    writeBit(m, 0xD1, false);
    writeBit(m, 0xF7, true);
    EXPECT_EQ(m.cpu.b, 0x80);
    endRun(m);
    EXPECT_EQ(m.cpu.psw, 0x45);
}

// What the V command does for "Serial Receive".
TEST_F(Addressing, PushWordAndSetBitForAnInterruptEntry) {
    m.cpu.pc = 0x1234;
    pushWord(m, m.cpu.pc);
    setBit(m, 0x98);
    EXPECT_EQ(m.iram[0x08], 0x34);
    EXPECT_EQ(m.iram[0x09], 0x12);
    EXPECT_EQ(m.cpu.sp, 0x09);
    EXPECT_EQ(m.sfr.at(0x98), 0x01);
    EXPECT_EQ(popWord(m), 0x1234);
    EXPECT_EQ(m.cpu.sp, 0x07);
}

TEST_F(Addressing, StackWrapsBothWays) {
    m.cpu.sp = 0xFF;
    pushByte(m, 0x5A);
    EXPECT_EQ(m.cpu.sp, 0x00);
    EXPECT_EQ(m.iram[0x00], 0x5A);
    EXPECT_EQ(popByte(m), 0x5A);
    EXPECT_EQ(m.cpu.sp, 0xFF);
}

TEST_F(Addressing, CpuRegistersByDirectAddress) {
    writeDirect(m, 0xE0, 0x12);
    writeDirect(m, 0xF0, 0x34);
    writeDirect(m, 0x81, 0x56);
    writeDirect(m, 0x83, 0x78);
    writeDirect(m, 0x82, 0x9A);
    EXPECT_EQ(m.cpu.a, 0x12);
    EXPECT_EQ(m.cpu.b, 0x34);
    EXPECT_EQ(m.cpu.sp, 0x56);
    EXPECT_EQ(m.cpu.dptr, 0x789A);
    EXPECT_EQ(readDirect(m, 0x83), 0x78);
    EXPECT_EQ(readDirect(m, 0x82), 0x9A);
    // The SFR file bytes behind them play no part.
    for (uint8_t address : {0xE0, 0xF0, 0x81, 0x82, 0x83}) EXPECT_EQ(m.sfr.at(address), 0x00);
}

TEST_F(Addressing, MovxThroughRiTakesP2FromTheSfrFile) {
    m.sfr.at(0xA0) = 0x12;
    writeRegister(m, 1, 0x34);
    EXPECT_EQ(externalAddress(m, 1), 0x1234);
    resetProcessor(m);
    writeRegister(m, 0, 0x56);
    EXPECT_EQ(externalAddress(m, 0), 0xFF56);
}

// Overlapped, MOVX writes the code that is fetched next and MOVC reads it.
TEST(OverlappedMemory, MovxWritesCode) {
    for (bool overlapped : {true, false}) {
        Machine m(overlapped);
        resetProcessor(m);
        // MOV DPTR,#0010; MOV A,#04 (INC A); MOVX [DPTR],A; CLR A; MOVC A,[A+DPTR]; LJMP 0010
        loadCode(m, 0x0000, {0x90, 0x00, 0x10, 0x74, 0x04, 0xF0, 0xE4, 0x93, 0x02, 0x00, 0x10});
        runFor(m, 7);  // the seventh is the one at 0010
        EXPECT_EQ(m.cpu.pc, 0x0011);
        EXPECT_EQ(m.cpu.a, overlapped ? 0x05 : 0x00) << (overlapped ? "overlapped" : "separate");
        EXPECT_EQ((*m.program)[0x0010], overlapped ? 0x04 : 0x00);
    }
}

TEST(SerialWithoutAPort, SconAndSbufArePlainBytesAndOutputIsDropped) {
    Machine m;
    resetProcessor(m);
    m.sfr.at(0x99) = 0x41;
    EXPECT_EQ(readDirect(m, 0x98), 0x00) << "no transmitter sets TI";
    writeDirect(m, 0x98, 0x52);
    EXPECT_EQ(readDirect(m, 0x98), 0x52);
    EXPECT_TRUE(readBit(m, 0x99));
    EXPECT_EQ(readDirect(m, 0x99), 0x41);
    writeDirect(m, 0x99, 0x5A);
    EXPECT_EQ(m.sfr.at(0x99), 0x41);
}

TEST(SerialPort, SconAndSbufGoThroughThePort) {
    Machine m;
    resetProcessor(m);
    RecordingSerial serial;
    serial.received = 0x78;
    m.serial = &serial;
    // MOV A,SBUF; MOV SBUF,#41; JNB RI,$; CLR RI; SETB TI; MOV SCON,#50
    loadCode(m, 0x0000, {0xE5, 0x99, 0x75, 0x99, 0x41, 0x30, 0x98, 0xFD, 0xC2, 0x98, 0xD2, 0x99, 0x75, 0x98, 0x50});
    runFor(m, 6);
    EXPECT_EQ(m.cpu.a, 0x78);
    EXPECT_EQ(serial.log, (Log{"SBUF", "TX=41", "SCON"}));
    EXPECT_EQ(m.sfr.at(0x99), 0x00) << "a write to SBUF is not stored";
    EXPECT_EQ(m.sfr.at(0x98), 0x50);
}

// A port that looks at the machine when it is called, as a batch trap reporting
// the PC or a register would.
class WatchingSerial : public RecordingSerial {
public:
    explicit WatchingSerial(Machine& m) : machine(m) {}
    void writeSbuf(uint8_t byte) override {
        RecordingSerial::writeSbuf(byte);
        seenA = machine.cpu.a;
        seenPc = machine.cpu.pc;
        machine.cpu.b = 0x99;
    }
    Machine& machine;
    uint8_t seenA = 0;
    uint16_t seenPc = 0;
};

TEST(SerialPort, SeesAndKeepsTheRegistersOfTheRun) {
    Machine m;
    resetProcessor(m);
    WatchingSerial serial(m);
    m.serial = &serial;
    loadCode(m, 0x0000, {0x74, 0x5A, 0xF5, 0x99, 0xA5});  // MOV A,#5A; MOV SBUF,A; A5
    runFor(m, 0);
    EXPECT_EQ(serial.seenA, 0x5A);
    EXPECT_EQ(serial.seenPc, 0x0004);
    EXPECT_EQ(m.cpu.b, 0x99);
    EXPECT_EQ(m.cpu.pc, 0x0004);
}

}  // namespace
}  // namespace tarno::test

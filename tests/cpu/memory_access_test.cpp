// The observed step: every byte an instruction reads or writes, told in the
// order it is made, and the machine left as the plain step leaves it.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "cpu/memory_access.h"
#include "cpu/sfr_peek.h"
#include "machine_image.h"
#include "support/case_names.h"

namespace tarno::test {
namespace {

// "I30 w 3F>05": space letter and address, r or w, the byte read or the byte
// before and after a write.
std::string describe(const MemoryAccess& a) {
    // The array is indexed by the numeric value of the space, so the letters must stand in the
    // same order as the enumerators of AccessSpace.
    static constexpr char letters[] = {'I', 'S', 'B', 'X', 'C'};
    std::string text(1, letters[static_cast<int>(a.space)]);
    // External data and program addresses take four digits, the other spaces two, which gives
    // X1234 but I30, the same spelling that applyState accepts as a token name.
    text += hex(a.address, a.space == AccessSpace::Data || a.space == AccessSpace::Program ? 4 : 2);
    if (a.kind == AccessKind::Read) return text + " r " + hex(a.value, 2);
    return text + " w " + hex(a.before, 2) + ">" + hex(a.value, 2);
}

// Turns each access into text as it is told. The program counters go into a list of their own, so
// the expected texts of a row need not repeat the address.
class Recorder : public MemoryAccessObserver {
public:
    void accessed(const MemoryAccess& access) override {
        pcs.push_back(access.pc);
        told.push_back(describe(access));
    }
    std::vector<uint16_t> pcs;
    std::vector<std::string> told;
};

// One row: the bytes of an instruction, the state it starts from, and the exact texts the observer
// must be told.
struct AccessCase {
    const char* name;
    std::vector<uint8_t> code;  // at 0100
    // R0-R7 here mean internal bytes 00-07 whatever PSW the row sets, because the test passes bank
    // 0x00 to applyState. A row for another bank names the byte itself, as RegisterOfBankTwo does
    // with I11.
    const char* state;
    std::vector<std::string> accesses;
};
// GoogleTest finds this overload by argument-dependent lookup and shows the row's name in place of
// its contents.
void PrintTo(const AccessCase& c, std::ostream* os) { *os << c.name; }

class ObservedStep : public ::testing::TestWithParam<AccessCase> {};

TEST_P(ObservedStep, TellsEveryAccessInOrderAndRunsAsThePlainStep) {
    const AccessCase& c = GetParam();
    Machine observed;
    Machine plain;
    // Both machines get the same preparation, so a later difference can only come from the way
    // they were stepped. The program counter is set last and therefore overrides a PC token in the
    // row.
    for (Machine* m : {&observed, &plain}) {
        resetProcessor(*m);
        loadCode(*m, 0x0100, c.code);
        applyState(*m, c.state, 0x00);
        m->cpu.pc = 0x0100;
    }
    Recorder recorder;
    // stepObserved needs the bracket that stepOnce puts around the plain step. endRun has to come
    // before the images are compared, since PSW holds the flags only between runs.
    beginRun(observed);
    EXPECT_EQ(stepObserved(observed, recorder), StepOutcome::Executed);
    endRun(observed);
    stepOnce(plain);
    // The whole lists are compared, so a missing, extra or reordered access fails the row.
    EXPECT_EQ(recorder.told, c.accesses);
    for (uint16_t pc : recorder.pcs) EXPECT_EQ(pc, 0x0100) << "the instruction's own address";
    EXPECT_EQ(describeDifferences(MachineImage::of(plain), MachineImage::of(observed)), "");
}

// Worked rows: bit address 01 is bit 1 of byte 20, so SETB turns 00 into 02 and tells the byte
// before the bit. LCALL at 0100 is three bytes long, so it pushes 0103, low byte 03 at 08 and then
// 01 at 09. INC @R0 tells the pointer twice, once for the read and once for the write. MOVX A,@R1
// joins P2 (SFR A0) 12 and R1 56 into X1256.
INSTANTIATE_TEST_SUITE_P(
    Accesses, ObservedStep,
    ::testing::Values(
        AccessCase{"MovDirectImmediate", {0x75, 0x30, 0x05}, "I30=3F", {"I30 w 3F>05"}},
        AccessCase{"WriteOfTheSameValue", {0x75, 0x30, 0x05}, "I30=05", {"I30 w 05>05"}},
        AccessCase{"MovDirectDirect", {0x85, 0x31, 0x30}, "I31=07", {"I31 r 07", "I30 w 00>07"}},
        AccessCase{"RegisterIsInternalRam", {0x7F, 0x11}, "", {"I07 w 00>11"}},
        AccessCase{"RegisterOfBankTwo", {0xE9}, "PSW=10 I11=44", {"I11 r 44"}},
        AccessCase{"IndirectReadsThePointerFirst", {0xE6}, "R0=40 I40=99", {"I00 r 40", "I40 r 99"}},
        AccessCase{"IndirectWrite", {0xF7}, "A=12 R1=C0", {"I01 r C0", "IC0 w 00>12"}},
        AccessCase{"IncIndirect", {0x06}, "R0=50 I50=09", {"I00 r 50", "I50 r 09", "I00 r 50", "I50 w 09>0A"}},
        AccessCase{"XchRegister", {0xCA}, "A=01 R2=02", {"I02 r 02", "I02 w 02>01"}},
        AccessCase{"DjnzRegister", {0xDB, 0xFE}, "R3=01", {"I03 r 01", "I03 w 01>00"}},
        AccessCase{"SfrWrite", {0x75, 0x90, 0x0F}, "S90=FF", {"S90 w FF>0F"}},
        AccessCase{"AccumulatorByItsAddress", {0xE5, 0xE0}, "A=5A", {"SE0 r 5A"}},
        AccessCase{"SetbBitAddressable", {0xD2, 0x01}, "I20=00", {"I20 w 00>02", "B01 w 00>01"}},
        AccessCase{"SetbSameValue", {0xD2, 0x01}, "I20=02", {"I20 w 02>02", "B01 w 01>01"}},
        AccessCase{"ClrSfrBit", {0xC2, 0x90}, "S90=FF", {"S90 w FF>FE", "B90 w 01>00"}},
        AccessCase{"CplBit", {0xB2, 0x0F}, "I21=00", {"I21 r 00", "B0F r 00", "I21 w 00>80", "B0F w 00>01"}},
        AccessCase{"MovBitC", {0x92, 0x08}, "CY=1 I21=00", {"I21 w 00>01", "B08 w 00>01"}},
        AccessCase{"JbcTakesAndClears",
                   {0x10, 0x00, 0x00},
                   "I20=01",
                   {"I20 r 01", "B00 r 01", "I20 w 01>00", "B00 w 01>00"}},
        AccessCase{"JbClearBitOnlyReads", {0x20, 0x00, 0x00}, "I20=00", {"I20 r 00", "B00 r 00"}},
        AccessCase{"PushReadsThenWritesTheStack", {0xC0, 0x30}, "SP=07 I30=AB", {"I30 r AB", "I08 w 00>AB"}},
        AccessCase{"PopReadsTheStackThenWrites", {0xD0, 0x30}, "SP=08 I08=CD", {"I08 r CD", "I30 w 00>CD"}},
        AccessCase{"LcallPushesTheReturnAddress",
                   {0x12, 0x20, 0x00},
                   "SP=07",
                   {"I08 w 00>03", "I09 w 00>01"}},
        AccessCase{"Ret", {0x22}, "SP=09 I08=34 I09=12", {"I09 r 12", "I08 r 34"}},
        AccessCase{"MovxWriteDptr", {0xF0}, "A=77 DPTR=1234", {"X1234 w 00>77"}},
        AccessCase{"MovxReadIndirect", {0xE3}, "R1=56 SA0=12 X1256=88", {"I01 r 56", "X1256 r 88"}},
        AccessCase{"MovcReadsProgramMemory", {0x93}, "A=01 DPTR=2000 C2001=3C", {"C2001 r 3C"}},
        AccessCase{"NopTouchesNothing", {0x00}, "", {}},
        AccessCase{"IncAccumulatorIsNoMemoryAccess", {0x04}, "", {}}),
    NamedAsPrinted{});

// Every opcode from many random machines: the observed step leaves the
// machine as the plain step does, and tells every byte of internal RAM, of
// the SFR file and of external data that the instruction changed, the last
// write of each with the value the byte ends with.
class CountingRecorder : public MemoryAccessObserver {
public:
    void accessed(const MemoryAccess& access) override { told.push_back(access); }
    // The value of the last write told of the byte, if any.
    std::optional<uint8_t> lastWritten(AccessSpace space, uint16_t address) const {
        std::optional<uint8_t> value;
        // The scan does not stop at a match, so a later write replaces an earlier one; with no
        // match the result stays empty.
        for (const MemoryAccess& a : told)
            if (a.kind == AccessKind::Write && a.space == space && a.address == address) value = a.value;
        return value;
    }
    std::vector<MemoryAccess> told;
};

TEST(ObservedStepEveryOpcode, RunsAsThePlainStepAndTellsEveryByteItChanged) {
    // The fixed seed makes every run draw the same machines, so a failure can be repeated from its
    // opcode and round.
    std::mt19937 random(20261225);
    const auto byte = [&] { return static_cast<uint8_t>(random() & 0xFF); };
    Machine observed;
    Machine plain;
    for (unsigned opcode = 0; opcode < 0x100; ++opcode) {
        // A5 is the one opcode the 8051 leaves undefined.
        if (opcode == 0xA5) continue;
        for (int round = 0; round < 24; ++round) {
            const std::array<uint8_t, 3> operands{byte(), byte(), byte()};
            const uint8_t a = byte(), b = byte(), psw = byte(), sp = byte();
            const auto dptr = static_cast<uint16_t>(random());
            for (Machine* m : {&observed, &plain}) {
                resetProcessor(*m);
                // The generator is created anew for each machine from the same seed, so both are
                // filled with identical bytes. As round stays below 100, no two rounds share a
                // seed: opcode 2, round 3 gives 203.
                std::mt19937 fill(static_cast<uint32_t>(opcode * 100 + round));
                for (uint8_t& cell : m->iram) cell = static_cast<uint8_t>(fill());
                for (uint8_t& cell : m->sfr.bytes) cell = static_cast<uint8_t>(fill());
                (*m->external)[dptr] = static_cast<uint8_t>(fill());
                loadCode(*m, 0x0100, {static_cast<uint8_t>(opcode), operands[0], operands[1], operands[2]});
                // The values are positional: A, B, PSW, SP, DPTR, PC.
                m->cpu = CpuState{a, b, psw, sp, dptr, 0x0100};
            }
            const InternalRam iramBefore = observed.iram;
            const SfrFile sfrBefore = observed.sfr;
            // P2 supplies the high address byte for MOVX through R0 or R1. It is taken before the
            // step, because the instruction may change P2 itself.
            const uint16_t p2 = static_cast<uint16_t>(observed.sfr.at(sfr::P2) << 8);
            // Bits 3 and 4 of PSW give the bank base directly: PSW 53 gives 10, so R0 is internal
            // byte 10 and R1 is byte 11.
            const uint8_t bank = psw & 0x18;
            // The three places a MOVX can reach: through DPTR, R0 and R1. Two of them may
            // coincide, which only checks the same byte twice.
            const std::array<uint16_t, 3> externals{dptr, static_cast<uint16_t>(p2 | observed.iram[bank]),
                                                    static_cast<uint16_t>(p2 | observed.iram[bank | 1])};
            std::array<uint8_t, 3> externalBefore{};
            for (std::size_t i = 0; i < externals.size(); ++i) externalBefore[i] = (*observed.external)[externals[i]];

            CountingRecorder recorder;
            beginRun(observed);
            stepObserved(observed, recorder);
            endRun(observed);
            stepOnce(plain);
            const std::string where = "opcode " + hex(opcode, 2) + " round " + std::to_string(round);
            // ASSERT ends the test at the first mismatch, so later rounds do not go on with
            // machines that have drifted apart.
            ASSERT_EQ(describeDifferences(MachineImage::of(plain), MachineImage::of(observed)), "") << where;
            for (const MemoryAccess& access : recorder.told) ASSERT_EQ(access.pc, 0x0100) << where;
            for (unsigned i = 0; i < 256; ++i) {
                // A told byte must end with the last value told; an untold one must be unchanged.
                // A told write of the same value passes too.
                const auto told = recorder.lastWritten(AccessSpace::Internal, static_cast<uint16_t>(i));
                if (told) EXPECT_EQ(*told, observed.iram[i]) << where << " internal " << hex(i, 2);
                else EXPECT_EQ(iramBefore[i], observed.iram[i]) << where << " untold internal " << hex(i, 2);
            }
            for (unsigned i = 0x80; i < 0x100; ++i) {
                const auto address = static_cast<uint8_t>(i);
                // SBUF's byte stays; what is written to it goes out.
                if (address == sfr::SBUF) continue;
                const auto told = recorder.lastWritten(AccessSpace::Sfr, address);
                // P follows A, whatever is written into PSW.
                const uint8_t kept = address == sfr::PSW ? 0xFE : 0xFF;
                // The told value is compared through peekSfr with the parity bit masked out for
                // PSW. The untold branch compares the SFR file alone, not the registers in
                // CpuState, so an instruction such as INC A may change A without telling an
                // access.
                if (told) EXPECT_EQ(*told & kept, peekSfr(observed, address) & kept) << where << " sfr " << hex(i, 2);
                else EXPECT_EQ(sfrBefore.at(address), observed.sfr.at(address)) << where << " untold sfr " << hex(i, 2);
            }
            // Only these three external bytes are matched against the told writes; the rest of
            // external data is covered by the comparison with the plain machine.
            for (std::size_t i = 0; i < externals.size(); ++i) {
                const auto told = recorder.lastWritten(AccessSpace::Data, externals[i]);
                const uint8_t now = (*observed.external)[externals[i]];
                if (told) EXPECT_EQ(*told, now) << where << " data " << hex(externals[i], 4);
                else EXPECT_EQ(externalBefore[i], now) << where << " untold data " << hex(externals[i], 4);
            }
        }
    }
}

}  // namespace
}  // namespace tarno::test

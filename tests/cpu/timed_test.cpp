// Timed mode: machine cycles, the timers, interrupts, the serial line's bit
// times and the pins, each against the MCS-51 rules.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cpu/cycle.h"
#include "cpu/opcode_table.h"
#include "cpu/run_history.h"
#include "cpu/sfr_addresses.h"
#include "cpu/timed_engine.h"
#include "io/serial_port.h"
#include "machine_image.h"

namespace tarno::test {
namespace {

// Instruction bytes used below.
namespace code {
constexpr uint8_t NOP = 0x00, RETI = 0x32, MOVDI = 0x75, SETB = 0xD2, CLR = 0xC2;
// Bit addresses.
constexpr uint8_t IT0 = 0x88, IE0 = 0x89, TR0 = 0x8C, TF0 = 0x8D, TR1 = 0x8E, TF1 = 0x8F, TR2 = 0xCA, TF2 = 0xCF;
}  // namespace code

class Timed : public ::testing::Test {
protected:
    void SetUp() override {
        m.timed.on = true;
        resetProcessor(m);
    }
    // The program at 0000, NOPs after it (program memory is cleared).
    void load(std::initializer_list<uint8_t> bytes) { loadCode(m, 0x0000, bytes); }
    uint8_t sfr(uint8_t address) const { return m.sfr.at(address); }
    bool bit(uint8_t address, uint8_t mask) const { return (m.sfr.at(address) & mask) != 0; }
    Machine m;
};

// Each opcode's machine cycles as the reference sheet's 16 x 16 grid gives them.
TEST(TimedCycles, OpcodeTableAgreesWithTheReferenceGrid) {
    const std::string path = std::string(TARNO_SHARED_DIR) + "/reference/mcs51-timing.md";
    std::ifstream in(path);
    if (!in) GTEST_SKIP() << "no reference sheet at " << path;
    std::string line;
    bool inGrid = false;
    unsigned rows = 0;
    while (std::getline(in, line)) {
        if (line.find("16×16 grid") != std::string::npos) inGrid = true;
        if (!inGrid || line.size() < 5 || line.rfind("| ", 0) != 0 || line[3] != '_') continue;
        const unsigned high = parseHex(line.substr(2, 1));
        std::stringstream cells(line.substr(5));
        std::string cell;
        unsigned low = 0;
        while (std::getline(cells, cell, '|') && low < 16) {
            cell.erase(0, cell.find_first_not_of(' '));
            cell.erase(cell.find_last_not_of(' ') + 1);
            if (cell.empty()) continue;
            const unsigned expected = cell == "–" ? 0 : static_cast<unsigned>(std::stoi(cell));
            const unsigned opcode = high * 16 + low;
            EXPECT_EQ(opcodeFacts(static_cast<uint8_t>(opcode)).cycles, expected) << "opcode " << opcode;
            ++low;
        }
        EXPECT_EQ(low, 16u);
        if (++rows == 16) break;
    }
    EXPECT_EQ(rows, 16u);
}

TEST_F(Timed, CyclesCountEachInstructionsMachineCycles) {
    // NOP 1, MOV dir,#imm 2, MUL 4, DIV 4, SJMP 2.
    load({code::NOP, code::MOVDI, 0x30, 0x01, 0xA4, 0x84, 0x80, 0xFE});
    runFor(m, 5);
    EXPECT_EQ(m.timed.cycles, 1u + 2 + 4 + 4 + 2);
    EXPECT_NEAR(simulatedSeconds(m.timed), 13 * 12 / 11059200.0, 1e-12);
}

TEST_F(Timed, UntimedMachineCountsNoCycles) {
    m.timed.on = false;
    load({code::NOP, code::NOP});
    runFor(m, 2);
    EXPECT_EQ(m.timed.cycles, 0u);
}

// Timer 0 and Timer 1 in each mode: set up by the program, then NOPs; the
// registers after a number of NOPs following the start of the timer.
struct TimerCase {
    const char* name;
    std::vector<uint8_t> setup;  // ends with the instruction that starts the timer
    unsigned nops;
    uint8_t tl0, th0, tl1, th1;
    bool tf0, tf1;
};
void PrintTo(const TimerCase& c, std::ostream* os) { *os << c.name; }

class TimerModes : public Timed, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(TimerModes, RegistersAfterTheCounts) {
    const TimerCase& c = GetParam();
    loadCode(m, 0x0000, std::span<const uint8_t>(c.setup));
    unsigned instructions = 0;
    for (std::size_t at = 0; at < c.setup.size(); at += opcodeFacts(c.setup[at]).length) ++instructions;
    runFor(m, instructions + c.nops);
    EXPECT_EQ(sfr(sfr::TL0), c.tl0);
    EXPECT_EQ(sfr(sfr::TH0), c.th0);
    EXPECT_EQ(sfr(sfr::TL1), c.tl1);
    EXPECT_EQ(sfr(sfr::TH1), c.th1);
    EXPECT_EQ(bit(sfr::TCON, 0x20), c.tf0);
    EXPECT_EQ(bit(sfr::TCON, 0x80), c.tf1);
}

using namespace code;
const TimerCase timerCases[] = {
    // Mode 1 from FFF0: 16 counts, the first in the cycle after SETB TR0.
    {"mode1_before_overflow", {MOVDI, 0x89, 0x01, MOVDI, 0x8C, 0xFF, MOVDI, 0x8A, 0xF0, SETB, TR0}, 15, 0xFF, 0xFF, 0, 0, false, false},
    {"mode1_overflow", {MOVDI, 0x89, 0x01, MOVDI, 0x8C, 0xFF, MOVDI, 0x8A, 0xF0, SETB, TR0}, 16, 0x00, 0x00, 0, 0, true, false},
    {"mode1_counts_on", {MOVDI, 0x89, 0x01, MOVDI, 0x8C, 0xFF, MOVDI, 0x8A, 0xF0, SETB, TR0}, 20, 0x04, 0x00, 0, 0, true, false},
    // Mode 0: TL0 bits 4-0 a prescaler; TH0=FF TL0=FD overflows after 3
    // counts; TL0's upper bits stay until the prescaler wraps.
    {"mode0_prescaler", {MOVDI, 0x8C, 0xFF, MOVDI, 0x8A, 0xFD, SETB, TR0}, 2, 0xFF, 0xFF, 0, 0, false, false},
    {"mode0_wrap", {MOVDI, 0x8C, 0xFF, MOVDI, 0x8A, 0xFD, SETB, TR0}, 3, 0x00, 0x00, 0, 0, true, false},
    {"mode0_prescaler_into_th0", {MOVDI, 0x8C, 0x10, MOVDI, 0x8A, 0x1F, SETB, TR0}, 1, 0x00, 0x11, 0, 0, false, false},
    // Mode 2: TL0 reloaded from TH0, which stays.
    {"mode2_reload", {MOVDI, 0x89, 0x02, MOVDI, 0x8C, 0xFC, MOVDI, 0x8A, 0xFC, SETB, TR0}, 4, 0xFC, 0xFC, 0, 0, true, false},
    {"mode2_after_reload", {MOVDI, 0x89, 0x02, MOVDI, 0x8C, 0xFC, MOVDI, 0x8A, 0xFC, SETB, TR0}, 6, 0xFE, 0xFC, 0, 0, true, false},
    // Mode 3: TL0 under TR0 sets TF0, TH0 under TR1 sets TF1; Timer 1 in
    // mode 3 holds its count.
    {"mode3_split", {MOVDI, 0x89, 0x33, MOVDI, 0x8A, 0xFE, MOVDI, 0x8C, 0xFD, MOVDI, 0x8B, 0x10, SETB, TR0, SETB, TR1}, 3, 0x02, 0x00, 0x10, 0, true, true},
    // TH0 under TR1; Timer 1 (mode 0 here) goes on counting without TR1.
    {"mode3_th0_alone", {MOVDI, 0x89, 0x03, MOVDI, 0x8C, 0xFE, SETB, TR1}, 2, 0x00, 0x00, 5, 0, false, true},
    // Timer 1 runs without TR1 while Timer 0 is in mode 3, and raises no flag.
    {"mode3_timer1_free", {MOVDI, 0x89, 0x13, MOVDI, 0x8D, 0xFF, MOVDI, 0x8B, 0xFE, NOP}, 3, 0x00, 0x00, 0x02, 0x00, false, false},
    // Timer 1 mode 2 as for 9600 baud.
    {"timer1_mode2", {MOVDI, 0x89, 0x20, MOVDI, 0x8D, 0xFD, MOVDI, 0x8B, 0xFD, SETB, TR1}, 7, 0, 0, 0xFE, 0xFD, false, true},
    // Not running: TR0 clear.
    {"stopped", {MOVDI, 0x89, 0x01, MOVDI, 0x8A, 0xF0, NOP}, 40, 0xF0, 0x00, 0, 0, false, false},
    // GATE with INT0 high (the pin floats high): runs.
    {"gate_pin_high", {MOVDI, 0x89, 0x09, MOVDI, 0x8A, 0x10, SETB, TR0}, 5, 0x15, 0x00, 0, 0, false, false},
    // GATE with INT0 driven low by the program's own latch: held.
    {"gate_pin_low", {MOVDI, 0x89, 0x09, MOVDI, 0x8A, 0x10, CLR, 0xB2, SETB, TR0}, 5, 0x10, 0x00, 0, 0, false, false},
};

INSTANTIATE_TEST_SUITE_P(Timers, TimerModes, ::testing::ValuesIn(timerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Timed, CounterModeCountsFallingEdgesOfT0) {
    // TMOD=05 (counter, mode 1), SETB TR0, then CLR P3.4 / SETB P3.4 three times.
    load({MOVDI, 0x89, 0x05, SETB, TR0, CLR, 0xB4, SETB, 0xB4, CLR, 0xB4, SETB, 0xB4, CLR, 0xB4, NOP, NOP});
    runFor(m, 9);
    EXPECT_EQ(sfr(sfr::TL0), 3) << "one count per falling edge, none from the machine cycles";
}

TEST_F(Timed, Timer2AutoReloadSetsTf2AndNothingClearsIt) {
    // RCAP2 = TH2:TL2 = FFFC, SETB TR2: TF2 every 4 cycles, TL2 reloaded.
    load({MOVDI, 0xCB, 0xFF, MOVDI, 0xCA, 0xFC, MOVDI, 0xCD, 0xFF, MOVDI, 0xCC, 0xFC, SETB, TR2});
    runFor(m, 5 + 4);
    EXPECT_TRUE(bit(sfr::T2CON, 0x80));
    EXPECT_EQ(sfr(sfr::TL2), 0xFC);
    EXPECT_EQ(sfr(sfr::TH2), 0xFF);
    // Vectoring to 002B leaves TF2 set.
    resetProcessor(m);
    load({MOVDI, 0xCB, 0xFF, MOVDI, 0xCA, 0xFC, MOVDI, 0xCD, 0xFF, MOVDI, 0xCC, 0xFC, MOVDI, 0xA8, 0xA0, SETB, TR2});
    loadCode(m, 0x002B, {0x80, 0xFE});  // SJMP $
    runFor(m, 6 + 10);
    EXPECT_EQ(m.cpu.pc, 0x002B);
    EXPECT_TRUE(bit(sfr::T2CON, 0x80));
}

TEST_F(Timed, Timer2CaptureOnT2exFallingEdge) {
    // Capture mode with EXEN2 (T2CON = 0D): a CLR P1.1 copies TH2:TL2 into RCAP2 and sets EXF2.
    load({MOVDI, 0xCD, 0x12, MOVDI, 0xCC, 0x30, MOVDI, 0xC8, 0x0D, NOP, CLR, 0x91, NOP});
    runFor(m, 5);
    EXPECT_TRUE(bit(sfr::T2CON, 0x40));
    EXPECT_EQ(sfr(sfr::RCAP2H), 0x12);
    EXPECT_EQ(sfr(sfr::RCAP2L), 0x32) << "TL2 ran from 30 for the NOP and the CLR's cycle";
    EXPECT_FALSE(bit(sfr::T2CON, 0x80));
}

TEST_F(Timed, Timer2BaudModeCountsStatesAndSetsNoFlag) {
    // T2CON = 34 (RCLK TCLK TR2): 6 counts a machine cycle, reload from RCAP2, no TF2.
    load({MOVDI, 0xCB, 0xFF, MOVDI, 0xCA, 0xF0, MOVDI, 0xCD, 0xFF, MOVDI, 0xCC, 0xF0, MOVDI, 0xC8, 0x34});
    runFor(m, 5 + 3);
    EXPECT_EQ(sfr(sfr::TL2), 0xF2) << "18 counts from F0: one overflow at 16, reload F0, 2 more";
    EXPECT_FALSE(bit(sfr::T2CON, 0x80));
}

// ---- interrupts ----

// The instructions begun after the setup, as the trace holds them.
std::vector<uint16_t> lastTrace(const Machine& m, unsigned count) {
    std::vector<uint16_t> out;
    for (unsigned i = count; i > 0; --i)
        out.push_back(m.trace.entries[(m.trace.next + TraceBuffer::size - i) & (TraceBuffer::size - 1)]);
    return out;
}

TEST_F(Timed, HardwareCallPushesLowByteFirstAndTakesTwoCycles) {
    // TF0 set by software, ET0 and EA: the NOP after the write to IE runs, then the call.
    load({SETB, TF0, MOVDI, 0xA8, 0x82, NOP, NOP});
    loadCode(m, 0x000B, {0x80, 0xFE});
    runFor(m, 3);
    EXPECT_EQ(m.cpu.pc, 0x000B);
    EXPECT_EQ(m.cpu.sp, 0x09);
    EXPECT_EQ(m.iram[0x08], 0x06) << "low byte first, at the lower address";
    EXPECT_EQ(m.iram[0x09], 0x00);
    EXPECT_EQ(m.timed.cycles, 1u + 2 + 1 + 2);
    EXPECT_FALSE(bit(sfr::TCON, 0x20)) << "TF0 is cleared when the interrupt is taken";
    EXPECT_EQ(m.timed.inProgress, 1);
}

TEST_F(Timed, OneMoreInstructionAfterRetiBeforeTheNextInterrupt) {
    // TF2 is never cleared by hardware: the ISR (RETI alone) is entered again
    // after each RETI and one instruction of the main program.
    load({MOVDI, 0xA8, 0xA0, SETB, TF2, 0x04, 0x04, 0x04, 0x04});
    loadCode(m, 0x002B, {RETI});
    runFor(m, 2 + 5);
    EXPECT_EQ(lastTrace(m, 5), (std::vector<uint16_t>{0x0005, 0x002B, 0x0006, 0x002B, 0x0007}));
    EXPECT_EQ(m.cpu.a, 3);
}

TEST_F(Timed, InterruptWaitsOneInstructionAfterAWriteToIeOrIp) {
    // TF2 pending before IE is written: the instruction after the write runs first.
    load({SETB, TF2, MOVDI, 0xA8, 0xA0, 0x04, 0x04});
    loadCode(m, 0x002B, {0x80, 0xFE});
    runFor(m, 3);
    EXPECT_EQ(m.cpu.pc, 0x002B);
    EXPECT_EQ(m.cpu.a, 1);
    // A write to IP holds it off too.
    resetProcessor(m);
    load({SETB, TF2, MOVDI, 0xA8, 0xA0, MOVDI, 0xB8, 0x00, 0x04, 0x04});
    loadCode(m, 0x002B, {0x80, 0xFE});
    runFor(m, 4);
    EXPECT_EQ(m.cpu.pc, 0x002B);
    EXPECT_EQ(m.cpu.a, 1);
}

TEST_F(Timed, AFlagSetInTheLastCycleIsTakenAfterTheNextInstruction) {
    // IE written first; SETB TF0 sets the flag in its only cycle; INC A runs; then the call.
    load({MOVDI, 0xA8, 0x82, NOP, SETB, TF0, 0x04, 0x04});
    loadCode(m, 0x000B, {0x80, 0xFE});
    runFor(m, 4);
    EXPECT_EQ(m.cpu.pc, 0x000B);
    EXPECT_EQ(m.cpu.a, 1);
}

struct PreemptionCase {
    const char* name;
    uint8_t ip;           // priority bits
    uint16_t firstTaken;  // the ISR entered first
    bool nested;          // the second request interrupts the first ISR
};
void PrintTo(const PreemptionCase& c, std::ostream* os) { *os << c.name; }
class Preemption : public Timed, public ::testing::WithParamInterface<PreemptionCase> {};

TEST_P(Preemption, HighInterruptsLowNeverTheReverse) {
    const PreemptionCase& c = GetParam();
    // IP, then TF0 pending and IE=8A (EA ET1 ET0); the ISR of the first sets TF1.
    load({MOVDI, 0xB8, c.ip, SETB, TF0, MOVDI, 0xA8, 0x8A, NOP, NOP, NOP});
    loadCode(m, 0x000B, {SETB, TF1, 0x04, 0x04, 0x04, RETI});
    loadCode(m, 0x001B, {0x80, 0xFE});
    runFor(m, 3 + 1 + 1 + 2);
    if (c.nested) {
        EXPECT_EQ(m.cpu.pc, 0x001B);
        EXPECT_EQ(m.cpu.a, 1) << "one instruction after the SETB, then the high request";
        EXPECT_EQ(m.timed.inProgress, 3);
    } else {
        EXPECT_EQ(m.cpu.pc, 0x000F) << "still in the Timer 0 ISR";
        EXPECT_EQ(m.timed.inProgress, c.ip & 0x02 ? 2 : 1);
    }
    EXPECT_EQ(c.firstTaken, 0x000B);
}

const PreemptionCase preemptionCases[] = {
    {"high_over_low", 0x08, 0x000B, true},
    {"low_under_low", 0x00, 0x000B, false},
    {"low_under_high", 0x02, 0x000B, false},
    {"high_under_high", 0x0A, 0x000B, false},
};
INSTANTIATE_TEST_SUITE_P(Interrupts, Preemption, ::testing::ValuesIn(preemptionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Timed, HighLevelRequestIsTakenFirstWhenBothArePending) {
    // IE0 (rank 1, low) and TF1 (rank 4, high) pending together: TF1 first.
    load({0x02, 0x01, 0x00});  // LJMP 0100, past the vectors
    loadCode(m, 0x0100, {MOVDI, 0xB8, 0x08, SETB, IT0, SETB, IE0, SETB, TF1, MOVDI, 0xA8, 0x89, NOP, NOP});
    loadCode(m, 0x0003, {0x80, 0xFE});
    loadCode(m, 0x001B, {0x80, 0xFE});
    runFor(m, 7);
    EXPECT_EQ(m.cpu.pc, 0x001B);
}

TEST_F(Timed, RetiEndsTheInterruptInProgress) {
    load({SETB, TF0, MOVDI, 0xA8, 0x82, NOP, NOP, NOP});
    loadCode(m, 0x000B, {RETI});
    runFor(m, 4);
    EXPECT_EQ(m.timed.inProgress, 0);
    EXPECT_EQ(m.cpu.pc, 0x0006);
}

// ---- external interrupts driven by a pin file ----

struct PinCase {
    const char* name;
    bool edge;
    unsigned entries;  // times the ISR was entered
    bool ie0After;
};
void PrintTo(const PinCase& c, std::ostream* os) { *os << c.name; }
class Int0Pin : public Timed, public ::testing::WithParamInterface<PinCase> {};

TEST_P(Int0Pin, EdgeOnceLevelWhileLow) {
    const PinCase& c = GetParam();
    // INT0 low from cycle 100 to 400; the ISR counts in R7 (INC R7, RETI), main runs NOPs.
    m.timed.pinSchedule = {{100, 3, 2, false}, {400, 3, 2, true}};
    resetProcessor(m);
    load({0x02, 0x01, 0x00});  // LJMP 0100, past the vectors
    if (c.edge) loadCode(m, 0x0100, {SETB, IT0, MOVDI, 0xA8, 0x81});
    else loadCode(m, 0x0100, {MOVDI, 0xA8, 0x81});
    loadCode(m, 0x0003, {0x0F, RETI});
    runFor(m, 700);
    EXPECT_EQ(m.iram[7], c.entries);
    EXPECT_EQ(bit(sfr::TCON, 0x02), c.ie0After);
}

const PinCase pinCases[] = {
    {"edge", true, 1, false},
    // About 300 cycles low; each round is the call (2), INC R7 (1), RETI (2) and one NOP (1).
    {"level", false, 50, false},
};
INSTANTIATE_TEST_SUITE_P(Pins, Int0Pin, ::testing::ValuesIn(pinCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Timed, PortReadsGiveThePinsAndedWithTheLatch) {
    m.timed.pinSchedule = {{0, 1, 3, false}};
    resetProcessor(m);
    // MOV A,P1 reads the pins; ANL P1,#FF reads the latch and writes it back.
    load({MOVDI, 0x90, 0xF0, 0xE5, 0x90, 0x53, 0x90, 0xFF, 0xA8, 0x90});
    runFor(m, 4);
    EXPECT_EQ(m.cpu.a, 0xF0);
    EXPECT_EQ(sfr(sfr::P1), 0xF0) << "the latch";
    EXPECT_EQ(m.iram[0], 0xF0) << "MOV R0,P1 reads pins AND latch";
    resetProcessor(m);
    load({0xE5, 0x90, 0xF8});
    runFor(m, 2);
    EXPECT_EQ(m.cpu.a, 0xF7) << "pin P1.3 driven low";
    EXPECT_EQ(sfr(sfr::P1), 0xFF) << "the latch stays";
}

// ---- the serial line ----

TEST_F(Timed, TransmitAt9600BaudFromTimer1Mode2SetsTiAtTheStopBit) {
    // 11.0592 MHz, TMOD=20, TH1=TL1=FD, TR1, SCON=40: one bit = 96 cycles.
    // TI comes 9 bit times after the start bit, which waits for the next
    // bit boundary: 864 to 960 cycles after the write.
    load({MOVDI, 0x89, 0x20, MOVDI, 0x8D, 0xFD, MOVDI, 0x8B, 0xFD, SETB, TR1, MOVDI, 0x98, 0x40, 0xF5, 0x99,
          0x30, 0x99, 0xFD, 0x80, 0xFE});
    runFor(m, 6);
    const uint64_t written = m.timed.cycles;
    EXPECT_FALSE(bit(sfr::SCON, sfr::TI));
    runFor(m, 0, {}, true);
    EXPECT_EQ(m.cpu.pc, 0x0013);
    EXPECT_TRUE(bit(sfr::SCON, sfr::TI));
    const uint64_t since = m.timed.requestSince[static_cast<std::size_t>(RequestFlag::TI)];
    EXPECT_GE(since - written, 864u);
    EXPECT_LE(since - written, 960u);
    // Bit boundaries fall every 96 cycles from the timer's start: the stop bit's too.
    const uint64_t timerStarted = 2 + 2 + 2 + 1;
    EXPECT_EQ((since - timerStarted) % 96, 0u);
}

TEST_F(Timed, Smod1HalvesTheBitTime) {
    load({MOVDI, 0x87, 0x80, MOVDI, 0x89, 0x20, MOVDI, 0x8D, 0xFD, MOVDI, 0x8B, 0xFD, SETB, TR1, MOVDI, 0x98, 0x40,
          0xF5, 0x99, 0x30, 0x99, 0xFD, 0x80, 0xFE});
    runFor(m, 7);
    const uint64_t written = m.timed.cycles;
    runFor(m, 0, {}, true);
    const uint64_t since = m.timed.requestSince[static_cast<std::size_t>(RequestFlag::TI)];
    EXPECT_GE(since - written, 432u);
    EXPECT_LE(since - written, 480u);
}

// Timer 2 as the baud clock (RCAP2 = FFDC, 9600 at 11.0592 MHz): one bit is
// 16 overflows of 36 states, 96 cycles; TI 864 to 960 cycles after the write.
TEST_F(Timed, TransmitAt9600BaudFromTimer2) {
    load({MOVDI, 0xCB, 0xFF, MOVDI, 0xCA, 0xDC, MOVDI, 0xCD, 0xFF, MOVDI, 0xCC, 0xDC, MOVDI, 0xC8, 0x34, MOVDI,
          0x98, 0x40, 0xF5, 0x99, 0x30, 0x99, 0xFD, 0x80, 0xFE});
    runFor(m, 7);
    const uint64_t written = m.timed.cycles;
    runFor(m, 0, {}, true);
    EXPECT_EQ(m.cpu.pc, 0x0017);
    const uint64_t since = m.timed.requestSince[static_cast<std::size_t>(RequestFlag::TI)];
    EXPECT_GE(since - written, 864u);
    EXPECT_LE(since - written, 960u);
    EXPECT_FALSE(bit(sfr::T2CON, 0x80)) << "no TF2 in baud-rate mode";
}

TEST_F(Timed, Mode0TransmitTakesTenCycles) {
    load({0xF5, 0x99, 0x30, 0x99, 0xFD, 0x80, 0xFE});
    runFor(m, 0, {}, true);
    EXPECT_EQ(m.timed.requestSince[static_cast<std::size_t>(RequestFlag::TI)], 1u + 9);
}

// ---- the self-loop stop ----

TEST_F(Timed, JumpToItselfStopsOnlyWhenNoInterruptCanCome) {
    // Timer 0 running with ET0 and EA: SJMP $ in main is the usual wait, not a stop.
    load({MOVDI, 0x89, 0x02, MOVDI, 0xA8, 0x82, SETB, TR0, 0x80, 0xFE});
    loadCode(m, 0x000B, {0x0F, RETI});
    RunResult run = runFor(m, 100000, {}, true);
    EXPECT_EQ(run.stop, RunStop::Count);
    EXPECT_GT(m.iram[7], 0);
    // Enabled but the timer stopped: nothing can come, a stop.
    resetProcessor(m);
    load({MOVDI, 0xA8, 0x82, 0x80, 0xFE});
    run = runFor(m, 100000, {}, true);
    EXPECT_EQ(run.stop, RunStop::SelfLoop);
    EXPECT_EQ(run.executed, 2u);
    // Running timer, interrupts off: a stop.
    resetProcessor(m);
    load({SETB, TR0, 0x80, 0xFE});
    run = runFor(m, 100000, {}, true);
    EXPECT_EQ(run.stop, RunStop::SelfLoop);
    // Inside a high-level ISR nothing can come.
    resetProcessor(m);
    load({MOVDI, 0xB8, 0x02, MOVDI, 0xA8, 0x86, SETB, TF0, MOVDI, 0x89, 0x02, SETB, TR0, NOP, NOP});
    loadCode(m, 0x000B, {0x80, 0xFE});
    run = runFor(m, 100000, {}, true);
    EXPECT_EQ(run.stop, RunStop::SelfLoop);
    EXPECT_EQ(m.cpu.pc, 0x000B);
}

TEST_F(Timed, WaitingLoopSkipsToTheEventWithExactCounts) {
    // SJMP $ waiting for Timer 0 (mode 1 from 0000, ET0, EA); the ISR stops
    // the timer and turns interrupts off. Instructions and cycles as if run one by one.
    load({MOVDI, 0x89, 0x01, MOVDI, 0xA8, 0x82, SETB, TR0, 0x80, 0xFE});
    loadCode(m, 0x000B, {CLR, TR0, CLR, 0xAF, RETI});
    const RunResult run = runFor(m, 0, {}, true);
    EXPECT_EQ(run.stop, RunStop::SelfLoop);
    // Overflow in cycle 5 + 65536, the last cycle of an SJMP (2 each from
    // cycle 5): the one after it, ending at 65543, is polled; call 2; ISR
    // 1+1+2; SJMP 2.
    EXPECT_EQ(m.timed.cycles, 65543u + 2 + 4 + 2);
    EXPECT_EQ(run.executed, 3u + (65543 - 5) / 2 + 3 + 1);
}

}  // namespace
}  // namespace tarno::test

namespace tarno::test {
namespace {

// The threaded timed run and timed single steps (the batch trace's way) end
// up in the same machine, instruction for instruction: a timer interrupt at
// a fast rate, a serial line and a port write that pulls INT0 low.
TEST(TimedLockstep, RunAndStepsAgree) {
    const std::initializer_list<uint8_t> program = {
        0x02, 0x01, 0x00,  // LJMP 0100
    };
    const std::initializer_list<uint8_t> main = {
        0x75, 0x89, 0x22,  // MOV TMOD,#22 (both timers mode 2)
        0x75, 0x8C, 0xC0,  // MOV TH0,#C0
        0x75, 0x8D, 0xFD,  // MOV TH1,#FD
        0x75, 0x98, 0x50,  // MOV SCON,#50
        0xD2, 0x88,        // SETB IT0
        0x75, 0xA8, 0x93,  // MOV IE,#93 (EA ES ET0 EX0)
        0xD2, 0x8C,        // SETB TR0
        0xD2, 0x8E,        // SETB TR1
        0x08,              // 0114 INC R0
        0xE8,              // MOV A,R0
        0xF5, 0x99,        // MOV SBUF,A
        0xB2, 0xB2,        // CPL P3.2
        0xA4,              // MUL AB
        0x80, 0xF7,        // SJMP 0114
    };
    Machine run;
    Machine steps;
    for (Machine* m : {&run, &steps}) {
        m->timed.on = true;
        resetProcessor(*m);
        loadCode(*m, 0x0000, program);
        loadCode(*m, 0x0100, main);
        loadCode(*m, 0x0003, {0x0F, 0x32});            // INC R7, RETI
        loadCode(*m, 0x000B, {0x0E, 0x32});            // INC R6, RETI
        loadCode(*m, 0x0023, {0xC2, 0x99, 0x0D, 0x32});  // CLR TI, INC R5, RETI
    }
    constexpr unsigned count = 5000;
    runFor(run, count);
    for (unsigned i = 0; i < count; ++i) stepOnce(steps);
    EXPECT_EQ(run.timed.cycles, steps.timed.cycles);
    EXPECT_EQ(run.cpu, steps.cpu);
    EXPECT_EQ(run.iram, steps.iram);
    EXPECT_EQ(run.sfr.bytes, steps.sfr.bytes);
    EXPECT_EQ(run.trace.entries, steps.trace.entries);
    EXPECT_EQ(run.timed.interruptsTaken, steps.timed.interruptsTaken);
    EXPECT_GT(run.iram[7], 0) << "INT0 edges were taken";
    EXPECT_GT(run.iram[6], 0) << "Timer 0 interrupts were taken";
    EXPECT_GT(run.iram[5], 0) << "serial interrupts were taken";
}

}  // namespace
}  // namespace tarno::test

namespace tarno::test {
namespace {

// A wait in SJMP $ far longer than the trace ring: the run skips the rounds
// at once, and its ring, index and all, is the one the single steps leave.
TEST(TimedLockstep, LongWaitInAJumpToItselfLeavesTheTraceAsStepsDo) {
    Machine run;
    Machine steps;
    for (Machine* m : {&run, &steps}) {
        m->timed.on = true;
        resetProcessor(*m);
        // Timer 0 in mode 1 from 0000 with ET0 and EA; the ISR stops it.
        loadCode(*m, 0x0000, {0x75, 0x89, 0x01, 0x75, 0xA8, 0x82, 0xD2, 0x8C, 0x80, 0xFE});
        loadCode(*m, 0x000B, {0xC2, 0x8C, 0xC2, 0xAF, 0x32});
    }
    const RunResult result = runFor(run, 0, {}, true);
    ASSERT_EQ(result.stop, RunStop::SelfLoop);
    ASSERT_GT(result.executed, 2 * TraceBuffer::size) << "the wait must be longer than the ring";
    for (uint64_t i = 0; i < result.executed; ++i) stepOnce(steps);
    EXPECT_EQ(run.trace.next, steps.trace.next);
    EXPECT_EQ(run.trace.entries, steps.trace.entries);
    EXPECT_EQ(run.timed.cycles, steps.timed.cycles);
    EXPECT_EQ(run.cpu, steps.cpu);
}


// The main program writes SBUF, then Timer 0 interrupts every 16 cycles into
// an ISR that touches no timed SFR. A RETI must not repeat the write: once
// TI has ended the frame (10 bits of 96 cycles), no other frame is on the
// line, in the run as in single steps.
TEST(TimedLockstep, RetiLeavesAFrameBeingSentAlone) {
    const std::initializer_list<uint8_t> program = {
        0x75, 0x89, 0x22,  // MOV TMOD,#22
        0x75, 0x8D, 0xFD,  // MOV TH1,#FD (9600 baud at 11.0592 MHz)
        0x75, 0x8C, 0xF0,  // MOV TH0,#F0
        0x75, 0x8A, 0xF0,  // MOV TL0,#F0
        0x75, 0x98, 0x40,  // MOV SCON,#40 (mode 1)
        0xD2, 0x8E,        // SETB TR1
        0x75, 0xA8, 0x82,  // MOV IE,#82 (EA ET0)
        0xD2, 0x8C,        // SETB TR0
        0x75, 0x99, 0x55,  // MOV SBUF,#55
        0x80, 0xFE,        // SJMP $
    };
    Machine run;
    Machine steps;
    for (Machine* m : {&run, &steps}) {
        m->timed.on = true;
        resetProcessor(*m);
        loadCode(*m, 0x0000, {0x02, 0x01, 0x00});  // LJMP 0100, past the vectors
        loadCode(*m, 0x0100, program);
        loadCode(*m, 0x000B, {0x0F, 0x32});  // INC R7, RETI
    }
    constexpr unsigned count = 2000;
    runFor(run, count);
    for (unsigned i = 0; i < count; ++i) stepOnce(steps);
    EXPECT_GT(run.timed.interruptsTaken, 20u) << "the interrupts came while the frame was on the line";
    EXPECT_TRUE((run.sfr.at(sfr::SCON) & sfr::TI) != 0) << "the frame ended";
    EXPECT_EQ(run.timed.transmitDoneAt, never);
    EXPECT_EQ(run.timed, steps.timed);
    EXPECT_EQ(run.sfr.bytes, steps.sfr.bytes);
    EXPECT_EQ(run.cpu, steps.cpu);
}


// A breakpoint on SJMP $ while Timer 0's interrupt is still far off: the run
// stops after one round, as the steps do, not at the interrupt.
TEST(TimedLockstep, ABreakpointOnAWaitingJumpStopsItsFirstRound) {
    const uint16_t at = 0x0008;
    for (bool stepped : {false, true}) {
        Machine m;
        m.timed.on = true;
        resetProcessor(m);
        loadCode(m, 0x0000, {0x75, 0xA8, 0x82, 0xD2, 0x8C, 0x00, 0x00, 0x00, 0x80, 0xFE});  // IE=82, SETB TR0, SJMP $
        runFor(m, 5);  // to the jump, the timer running
        ASSERT_EQ(m.cpu.pc, at);
        RunResult r{};
        if (stepped) {
            RunLimits limits;
            limits.breakpoints = std::span<const uint16_t>(&at, 1);
            beginRun(m);
            r = runStepped(m, limits, {});
            endRun(m);
        } else {
            r = runFor(m, 0, std::span<const uint16_t>(&at, 1));
        }
        EXPECT_EQ(r.stop, RunStop::Breakpoint) << stepped;
        EXPECT_EQ(r.executed, 1u) << stepped << ": the jump once";
        EXPECT_EQ(m.timed.cycles, 6u + 2) << stepped;
    }
}

// The main program jumps once to 0003, INT0's vector, whose LJMP goes on to
// 0040; an edge on INT0 at one of the cycles around it makes its interrupt
// come due in that LJMP's last cycle, and vectoring then puts the pc back on
// the address of the jump just run, which is no jump to itself. The code at
// 0040 is main program and ISR both, told apart by SP; the one edge cannot
// come between its two instructions.
// The program of the test below, with the INT0 edge at a given cycle.
void loadJumpAtTheVector(Machine& m, uint64_t edge) {
    m.timed.on = true;
    m.timed.pinSchedule = {PinChange{edge, 3, 2, false}};
    resetProcessor(m);
    loadCode(m, 0x0000, {0x02, 0x01, 0x00});  // LJMP 0100
    loadCode(m, 0x0003, {0x02, 0x00, 0x40});  // LJMP 0040
    loadCode(m, 0x0040, {
                            0xE5, 0x81,        // MOV A,SP
                            0xB4, 0x09, 0x02,  // CJNE A,#09,0047: SP 09 is the ISR
                            0x0F,              // INC R7
                            0x32,              // RETI
                            0x0E,              // 0047 INC R6
                            0x80, 0xFE,        // SJMP $
                        });
    // SETB IT0; MOV IE,#81; eight NOPs; LJMP 0003
    loadCode(m, 0x0100, {0xD2, 0x88, 0x75, 0xA8, 0x81, 0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0x00, 0x03});
}

TEST(TimedLockstep, AnInterruptToTheAddressOfTheJumpJustRunIsNoJumpToItself) {
    bool vectoredOntoTheJump = false;
    for (uint64_t edge = 4; edge <= 24; ++edge) {
        Machine run;
        Machine steps;
        loadJumpAtTheVector(run, edge);
        loadJumpAtTheVector(steps, edge);
        constexpr unsigned count = 40;
        runFor(run, count);
        for (unsigned i = 0; i < count; ++i) stepOnce(steps);
        EXPECT_EQ(run.timed.interruptsTaken, 1u) << "edge at " << edge;
        EXPECT_EQ(run.timed.cycles, steps.timed.cycles) << "edge at " << edge;
        EXPECT_EQ(run.cpu, steps.cpu) << "edge at " << edge;
        EXPECT_EQ(run.iram, steps.iram) << "edge at " << edge;
        EXPECT_EQ(run.trace.entries, steps.trace.entries) << "edge at " << edge;
        EXPECT_EQ(run.timed, steps.timed) << "edge at " << edge;
        for (std::size_t i = 1; i < count; ++i)
            vectoredOntoTheJump = vectoredOntoTheJump || (steps.trace.entries[i - 1] == 0x0003 && steps.trace.entries[i] == 0x0003);
    }
    EXPECT_TRUE(vectoredOntoTheJump) << "one edge brought the interrupt at the end of the LJMP at 0003";
}

// The same with the stop at a jump to itself: the run, the stepped run and
// the history's pieces (one to five instructions long, so that one ends
// after the vectored LJMP) all stop at the real one, the SJMP $ at 0048.
TEST(TimedLockstep, OnlyTheRealJumpToItselfStopsARunThatAsksForIt) {
    for (uint64_t edge = 4; edge <= 24; ++edge) {
        Machine run;
        loadJumpAtTheVector(run, edge);
        const RunResult ran = runFor(run, 0, {}, true);
        EXPECT_EQ(ran.stop, RunStop::SelfLoop) << "edge at " << edge;
        EXPECT_EQ(run.cpu.pc, 0x0048) << "edge at " << edge;

        Machine steps;
        loadJumpAtTheVector(steps, edge);
        beginRun(steps);
        const RunResult stepped = runStepped(steps, RunLimits{0, {}, true}, {});
        endRun(steps);
        EXPECT_EQ(stepped.stop, ran.stop) << "edge at " << edge;
        EXPECT_EQ(stepped.executed, ran.executed) << "edge at " << edge;
        EXPECT_EQ(steps.cpu.pc, run.cpu.pc) << "edge at " << edge;

        for (uint64_t interval = 1; interval <= 5; ++interval) {
            Machine pieces;
            loadJumpAtTheVector(pieces, edge);
            RunHistory history(HistoryBounds{std::size_t{1} << 20, interval});
            uint64_t written = 0;
            uint64_t keys = 0;
            const PortCounterRefs port{written, keys};
            history.sync(pieces, port.get());
            beginRun(pieces);
            const RunResult r = history.run(pieces, port, RunLimits{0, {}, true});
            endRun(pieces);
            EXPECT_EQ(r.stop, ran.stop) << "edge at " << edge << ", pieces of " << interval;
            EXPECT_EQ(r.executed, ran.executed) << "edge at " << edge << ", pieces of " << interval;
            EXPECT_EQ(pieces.cpu.pc, run.cpu.pc) << "edge at " << edge << ", pieces of " << interval;
        }
    }
}

// A key service that hands the receiver a byte itself (SBUF and RI, as the
// untimed screen does) between two single steps: RI counts as set from the
// cycle of the poll, in the steps as in a run, so that the serial interrupt
// comes after the same instruction either way. The program waits in a loop
// that touches no timed register, with the serial interrupt enabled.
TEST(TimedLockstep, AFlagThePollSetsIsSeenAsSoonInStepsAsInARun) {
    Machine run;
    Machine steps;
    for (Machine* m : {&run, &steps}) {
        m->timed.on = true;
        resetProcessor(*m);
        loadCode(*m, 0x0000, {0x02, 0x01, 0x00});        // LJMP 0100
        loadCode(*m, 0x0023, {0xE5, 0x99, 0xA5});        // MOV A,SBUF, then stop
        // MOV IE,#90 (EA ES); DJNZ R7,$ for ever
        loadCode(*m, 0x0100, {0x75, 0xA8, 0x90, 0xDF, 0xFE, 0x80, 0xFC});
        // Every instruction arms the key request; the poll after cycle 300
        // hands the receiver a byte, once.
        m->hooks.keyboardPoll = [m] {
            if (m->timed.cycles >= 300 && m->cpu.a == 0 && (m->sfr.at(sfr::SCON) & sfr::RI) == 0) {
                serialReceive(m->sfr, 'k');
                m->cpu.a = 1;  // the byte is given once
            }
            return true;
        };
        m->hooks.onBeginRun = [m] { m->keyRequest.store(true, std::memory_order_relaxed); };
    }
    // The run: one instruction a call, the request armed before each.
    RunResult ran{RunStop::Count, 0};
    uint64_t executed = 0;
    while (ran.stop == RunStop::Count && executed < 2000) {
        ran = runFor(run, 1);
        executed += ran.executed;
    }
    uint64_t stepped = 0;
    StepOutcome outcome = StepOutcome::Executed;
    while (outcome == StepOutcome::Executed && stepped < 2000) {
        outcome = stepOnce(steps);
        stepped += outcome == StepOutcome::Executed ? 1 : 0;
    }
    EXPECT_EQ(ran.stop, RunStop::UndefinedOpcode);
    EXPECT_EQ(run.cpu.a, 'k');
    EXPECT_EQ(stepped, executed);
    EXPECT_EQ(run.timed, steps.timed);
    EXPECT_EQ(run.cpu, steps.cpu);
}

}  // namespace
}  // namespace tarno::test

namespace tarno::test {
namespace {

// The INT0 routine is a jump to itself that waits for ever (no interrupt
// can end it: it is of the one priority level there is), with the serial
// receiver on. Each frame that starts hands the receiver a byte and arms the
// key request, as a key typed for the line does: the request comes during
// the event call-out that starts the frame, and is served before the next
// instruction, in the run as in single steps, not only after the run has
// skipped the rounds of the jump up to the next event.
void loadWaitInTheInterrupt(Machine& m, SerialPort& port, std::vector<uint64_t>& polls) {
    m.timed.on = true;
    resetProcessor(m);
    loadCode(m, 0x0000, {0x02, 0x01, 0x00});  // LJMP 0100
    loadCode(m, 0x0003, {0x02, 0x00, 0x40});  // LJMP 0040
    loadCode(m, 0x0040, {0x80, 0xFE});        // SJMP $
    loadCode(m, 0x0100, {
                            0x75, 0x89, 0x20,  // MOV TMOD,#20 (Timer 1 mode 2)
                            0x75, 0x8D, 0xFD,  // MOV TH1,#FD
                            0x75, 0x98, 0x50,  // MOV SCON,#50 (mode 1, REN)
                            0xD2, 0x8E,        // SETB TR1
                            0xD2, 0x88,        // SETB IT0
                            0x75, 0xA8, 0x81,  // MOV IE,#81 (EA EX0)
                            0xC2, 0xB2,        // CLR P3.2: INT0's falling edge
                            0x80, 0xFE,        // SJMP $
                        });
    port.takeInput = [&m](uint8_t& byte) {
        byte = 'k';
        m.keyRequest.store(true, std::memory_order_relaxed);
        return true;
    };
    m.serial = &port;
    m.hooks.keyboardPoll = [&m, &polls] {
        polls.push_back(m.timed.cycles);
        return true;
    };
}

TEST(TimedLockstep, AKeyRequestRaisedByTheReceiverInAWaitingJumpIsServedAtOnce) {
    constexpr uint64_t count = 20000;
    Machine run;
    SerialPort runPort;
    std::vector<uint64_t> runPolls;
    loadWaitInTheInterrupt(run, runPort, runPolls);
    const RunResult ran = runFor(run, count);

    Machine steps;
    SerialPort stepsPort;
    std::vector<uint64_t> stepsPolls;
    loadWaitInTheInterrupt(steps, stepsPort, stepsPolls);
    beginRun(steps);
    const RunResult stepped = runStepped(steps, RunLimits{count, {}, false}, {});
    endRun(steps);

    ASSERT_EQ(ran.stop, RunStop::Count);
    ASSERT_EQ(stepped.stop, RunStop::Count);
    EXPECT_EQ(run.cpu.pc, 0x0040) << "the wait in the INT0 routine";
    ASSERT_GE(stepsPolls.size(), 2u) << "frames came during the wait";
    EXPECT_EQ(runPolls, stepsPolls) << "the cycles at which the key request was served";
    EXPECT_EQ(run.timed, steps.timed);
    EXPECT_EQ(run.cpu, steps.cpu);
    EXPECT_EQ(run.trace.entries, steps.trace.entries);
}

}  // namespace
}  // namespace tarno::test

// Watchpoints and conditional breakpoints: their text, and the watched run
// that stops on them.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "cpu/watched_run.h"
#include "machine_image.h"
#include "support/case_names.h"

namespace tarno::test {
namespace {

// Serves both the watchpoint and the breakpoint forms. readBack is the canonical spelling, which
// may differ from what was given: i:7f:W!=0 comes back as internal:7F:w!=00.
struct TextCase {
    const char* given;
    const char* readBack;  // empty: not one
};
// GoogleTest prints a parameter through PrintTo, so a failing case shows its text and not the raw
// bytes of two pointers.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.given; }

class WatchpointText : public ::testing::TestWithParam<TextCase> {};

TEST_P(WatchpointText, ReadsAndWritesBack) {
    const TextCase& c = GetParam();
    const Parsed<Watchpoint> parsed = parseWatchpoint(c.given);
    // A refusal has two parts: no value, and an error text that is not empty.
    if (std::string(c.readBack).empty()) {
        // The streamed text is built only when the expectation fails, which is when a value is
        // present, so the dereference does not meet an empty one.
        EXPECT_FALSE(parsed.value) << watchpointText(*parsed.value);
        EXPECT_FALSE(parsed.error.empty());
        return;
    }
    // Fatal, because the lines after it dereference the value.
    ASSERT_TRUE(parsed.value) << parsed.error;
    EXPECT_EQ(watchpointText(*parsed.value), c.readBack);
    // The canonical text must mean what the given text meant: internal:30 == 5 is written as
    // internal:30:w==05, and reading that must give an equal Watchpoint.
    EXPECT_EQ(parseWatchpoint(watchpointText(*parsed.value)).value, parsed.value);
}

// Numbers are hexadecimal. With no access named, a bare address watches reads and writes, and rw
// is dropped as the same thing; a comparison without an access means a write, so there rw has to
// stay in the text. Refused are an SFR below 80, an internal address or a compared value above FF,
// an unknown space, access or operator, and a missing address or access after its colon.
INSTANTIATE_TEST_SUITE_P(
    Forms, WatchpointText,
    ::testing::Values(TextCase{"internal:30", "internal:30"}, TextCase{"internal:30:w", "internal:30:w"},
                      TextCase{"internal:30:r", "internal:30:r"}, TextCase{"internal:30:rw", "internal:30"},
                      TextCase{"internal:30:w==5", "internal:30:w==05"},
                      TextCase{"internal:30 == 5", "internal:30:w==05"},
                      TextCase{"i:7f:W!=0", "internal:7F:w!=00"}, TextCase{"data:1000:w&80", "data:1000:w&80"},
                      TextCase{"sfr:90:r", "sfr:90:r"}, TextCase{"bit:07", "bit:07"},
                      TextCase{"program:2001:r>=10", "program:2001:r>=10"},
                      TextCase{"internal:30:rw<3", "internal:30:rw<03"}, TextCase{"sfr:7F", ""},
                      TextCase{"internal:100", ""}, TextCase{"code:0100", ""}, TextCase{"internal:30:x", ""},
                      TextCase{"internal:30:w==100", ""}, TextCase{"internal:30:w~6", ""},
                      TextCase{"internal", ""}, TextCase{"internal:31:", ""}),
    NamedAsPrinted{});

class BreakpointText : public ::testing::TestWithParam<TextCase> {};

// Checks the spelling only; the condition is not read a second time as the watchpoint is.
TEST_P(BreakpointText, ReadsAndWritesBack) {
    const TextCase& c = GetParam();
    const Parsed<BreakpointCondition> parsed = parseBreakpointCondition(c.given);
    if (std::string(c.readBack).empty()) {
        EXPECT_FALSE(parsed.value) << conditionText(*parsed.value);
        EXPECT_FALSE(parsed.error.empty());
        return;
    }
    ASSERT_TRUE(parsed.value) << parsed.error;
    EXPECT_EQ(conditionText(*parsed.value), c.readBack);
}

// The address comes back as four digits, the compared byte as two, and register names in capitals.
// The part after # is a hit count and may stand with or without a condition. A count of zero is
// refused, as are a register without a comparison, R8 (the banks end at R7), an address above FFFF
// and a bracketed internal address above FF.
INSTANTIATE_TEST_SUITE_P(
    Forms, BreakpointText,
    ::testing::Values(TextCase{"123", "0123"}, TextCase{"0123:A==0", "0123:A==00"},
                      TextCase{"0124: A == 1", "0124:A==01"}, TextCase{"200:r7>10#3", "0200:R7>10#3"},
                      TextCase{"300:[30]==FF", "0300:[30]==FF"}, TextCase{"300#2", "0300#2"},
                      TextCase{"10:psw&80", "0010:PSW&80"}, TextCase{"10:dph!=12", "0010:DPH!=12"},
                      TextCase{"10:R8==0", ""}, TextCase{"10:X==0", ""}, TextCase{"10000", ""},
                      TextCase{"10#0", ""}, TextCase{"10#x", ""}, TextCase{"10:A", ""},
                      TextCase{"10:[100]==0", ""}),
    NamedAsPrinted{});

// --- The watched run ---------------------------------------------------------

struct WatchRunCase {
    const char* name;
    // A5 is the one opcode the 8051 leaves undefined, so a run that its watchpoint does not stop
    // ends there with UndefinedOpcode instead of running on into memory that the case did not set.
    std::vector<uint8_t> code;  // at 0000, ending in A5
    // Settings made before the run: registers by name, and bytes by a letter and a hexadecimal
    // address. I30 is internal RAM, S90 an SFR, X1234 external data and C0010 program memory.
    // Empty: the machine as reset.
    const char* state;
    // How a register is reached matters. MOV A,#00 over an accumulator already 00 does not meet
    // sfr:E0:w, but MOV E0h,#00 does, because a write by address counts even when the value stays
    // the same.
    const char* watch;
    RunStop stop;
    // Includes the instruction that met the watchpoint, since the run stops after it, but not the
    // A5: writesThenReads gives 3 when nothing is met.
    uint64_t executed;
    // Names the address of the instruction, not the pc after it, then the value and, for a write,
    // the value before. A bit watchpoint shows its bit as 00 or 01, so 04 written to byte 21 reads
    // as 01 for bit 0A.
    const char* message;  // of the hit, when the stop is a watchpoint
};
void PrintTo(const WatchRunCase& c, std::ostream* os) { *os << c.name; }

class WatchedRun : public ::testing::TestWithParam<WatchRunCase> {};

// Each case on every path a watched run can take: threaded (told only of the
// accesses that may meet the watchpoint) or one instruction at a time (an
// observer of each step besides), untimed or timed (no timer runs in these
// programs, so timed mode must stop them alike).
TEST_P(WatchedRun, StopsAfterTheInstructionThatMetTheWatchpoint) {
    const WatchRunCase& c = GetParam();
    for (const bool timed : {false, true}) {
        for (const bool stepped : {false, true}) {
            SCOPED_TRACE(std::string(timed ? "timed" : "untimed") + (stepped ? ", stepped" : ", threaded"));
            // A new machine for each of the four paths, so that no memory, register or cycle count
            // is carried from one to the next.
            Machine m;
            resetProcessor(m);
            m.timed.on = timed;
            loadCode(m, 0x0000, c.code);
            // Applied after the reset and the code, so that the case's own registers and bytes are
            // what the run starts from.
            applyState(m, c.state, 0x00);
            StopConditions conditions;
            const Parsed<Watchpoint> watch = parseWatchpoint(c.watch);
            // Fatal, because the next line dereferences the value.
            ASSERT_TRUE(watch.value) << watch.error;
            conditions.watchpoints.push_back(*watch.value);
            std::optional<WatchHit> hit;
            // The body is empty on purpose: passing any observer at all is what makes the run go
            // one instruction at a time, while an empty StepObserver leaves it threaded.
            const StepObserver eachStep = [](uint16_t, const std::array<uint8_t, 3>&) {};
            beginRun(m);
            const RunResult result =
                runWatched(m, RunLimits{1000, {}, true}, conditions, hit, stepped ? eachStep : StepObserver{});
            endRun(m);
            EXPECT_EQ(result.stop, c.stop);
            EXPECT_EQ(result.executed, c.executed);
            // The hit is filled exactly when the stop is a watchpoint; any other stop must leave
            // it empty.
            ASSERT_EQ(hit.has_value(), c.stop == RunStop::Watchpoint);
            if (hit) {
                // An index into conditions.watchpoints, which holds a single entry here.
                EXPECT_EQ(hit->watchpoint, 0u);
                // Comparing the finished message checks the access in one go: the instruction's
                // address, read or write, the value and the value before.
                EXPECT_EQ(watchHitText(conditions.watchpoints[0], hit->access), c.message);
            }
        }
    }
}

// MOV 30h,#3F; MOV 30h,#05; MOV A,30h; A5: the second and third instructions
// write and read 30.
const std::vector<uint8_t> writesThenReads{0x75, 0x30, 0x3F, 0x75, 0x30, 0x05, 0xE5, 0x30, 0xA5};

// Some values need working out. CarryByAdd: 01 + FF leaves A at 00 with CY and AC set and parity
// clear, so PSW goes from 01 to C0. CallPushesOntoTheWatchedByte: the return address 0003 goes low
// byte first, 03 to 08 and 00 to 09. RegisterOfBankTwo: PSW 10 selects bank 2, whose R7 is at 10 +
// 7 = 17. MovxReadThroughR0: port 2 gives the high byte 12 and R0 the low byte 34, hence 1234.
INSTANTIATE_TEST_SUITE_P(
    Kinds, WatchedRun,
    ::testing::Values(
        WatchRunCase{"AnyAccess", writesThenReads, "", "internal:30", RunStop::Watchpoint, 1,
                     "Watchpoint internal:30: 0000 wrote 3F (was 00)"},
        WatchRunCase{"Read", writesThenReads, "", "internal:30:r", RunStop::Watchpoint, 3,
                     "Watchpoint internal:30:r: 0006 read 05"},
        WatchRunCase{"WriteEqual", writesThenReads, "", "internal:30:w==05", RunStop::Watchpoint, 2,
                     "Watchpoint internal:30:w==05: 0003 wrote 05 (was 3F)"},
        WatchRunCase{"WriteNotEqualZero", writesThenReads, "", "internal:30!=0", RunStop::Watchpoint, 1,
                     "Watchpoint internal:30:w!=00: 0000 wrote 3F (was 00)"},
        WatchRunCase{"WriteAnyBitOf", writesThenReads, "", "internal:30&04", RunStop::Watchpoint, 1,
                     "Watchpoint internal:30:w&04: 0000 wrote 3F (was 00)"},
        WatchRunCase{"WriteNoneOfTheBits", writesThenReads, "", "internal:30&C0", RunStop::UndefinedOpcode, 3, ""},
        WatchRunCase{"WriteGreater", writesThenReads, "", "internal:30>3F", RunStop::UndefinedOpcode, 3, ""},
        WatchRunCase{"WriteLess", writesThenReads, "", "internal:30<10", RunStop::Watchpoint, 2,
                     "Watchpoint internal:30:w<10: 0003 wrote 05 (was 3F)"},
        WatchRunCase{"NeverMet", writesThenReads, "", "internal:30:w==77", RunStop::UndefinedOpcode, 3, ""},
        WatchRunCase{"OtherByteUntouched", writesThenReads, "", "internal:31", RunStop::UndefinedOpcode, 3, ""},
        WatchRunCase{"SameValueWrite", {0x75, 0x30, 0x05, 0xA5}, "I30=05", "internal:30:w", RunStop::Watchpoint, 1,
                     "Watchpoint internal:30:w: 0000 wrote 05 (was 05)"},
        WatchRunCase{"SetbOnABitAddressableByte", {0x00, 0xD2, 0x0A, 0xA5}, "", "internal:21:w",
                     RunStop::Watchpoint, 2, "Watchpoint internal:21:w: 0001 wrote 04 (was 00)"},
        WatchRunCase{"ClrOfAClearBitStillWrites", {0xC2, 0x0A, 0xA5}, "", "internal:21:w==00",
                     RunStop::Watchpoint, 1, "Watchpoint internal:21:w==00: 0000 wrote 00 (was 00)"},
        WatchRunCase{"CplBitWatch", {0xB2, 0x0A, 0xA5}, "", "bit:0A:w==1", RunStop::Watchpoint, 1,
                     "Watchpoint bit:0A:w==01: 0000 wrote 01 (was 00)"},
        WatchRunCase{"MovBitCWatch", {0xD3, 0x92, 0x0A, 0xA5}, "", "bit:0A:w", RunStop::Watchpoint, 2,
                     "Watchpoint bit:0A:w: 0001 wrote 01 (was 00)"},
        WatchRunCase{"JbcClearsTheBit", {0x10, 0x0A, 0x00, 0xA5}, "I21=04", "bit:0A:w==0", RunStop::Watchpoint, 1,
                     "Watchpoint bit:0A:w==00: 0000 wrote 00 (was 01)"},
        WatchRunCase{"ByteWriteWritesTheBit", {0x75, 0x21, 0x04, 0xA5}, "", "bit:0A:w==1", RunStop::Watchpoint,
                     1, "Watchpoint bit:0A:w==01: 0000 wrote 01 (was 00)"},
        // A bit watchpoint sees its own bit: a bit instruction on another bit
        // of the byte is none of its business, a byte access of the byte is.
        WatchRunCase{"SetbOfAnotherBitOfTheByteUnseen", {0xD2, 0x00, 0xD2, 0x07, 0xA5}, "", "bit:07:w",
                     RunStop::Watchpoint, 2, "Watchpoint bit:07:w: 0002 wrote 01 (was 00)"},
        WatchRunCase{"ClrOfAnotherBitUnseen", {0xC2, 0x08, 0xA5}, "", "bit:0F:w==0", RunStop::UndefinedOpcode, 1,
                     ""},
        WatchRunCase{"SetbOfAnotherPortBitUnseen", {0xD2, 0x90, 0xA5}, "", "bit:97:w", RunStop::UndefinedOpcode, 1,
                     ""},
        WatchRunCase{"JbOfAnotherBitUnseen", {0x20, 0x00, 0x00, 0xA5}, "", "bit:07:r", RunStop::UndefinedOpcode, 1,
                     ""},
        WatchRunCase{"JbOfTheBitItself", {0x20, 0x07, 0x00, 0xA5}, "", "bit:07:r", RunStop::Watchpoint, 1,
                     "Watchpoint bit:07:r: 0000 read 00"},
        WatchRunCase{"ByteReadReadsTheBit", {0xE5, 0x20, 0xA5}, "", "bit:07:r", RunStop::Watchpoint, 1,
                     "Watchpoint bit:07:r: 0000 read 00"},
        WatchRunCase{"ByteWriteLeavingTheBitStillWritesIt", {0x75, 0x20, 0x01, 0xA5}, "", "bit:07:w",
                     RunStop::Watchpoint, 1, "Watchpoint bit:07:w: 0000 wrote 00 (was 00)"},
        WatchRunCase{"CarryFlagByCplC", {0xB3, 0xA5}, "", "bit:D7:w", RunStop::Watchpoint, 1,
                     "Watchpoint bit:D7:w: 0000 wrote 01 (was 00)"},
        WatchRunCase{"OtherFlagUnseenByCplC", {0xB3, 0xA5}, "", "bit:D6:w", RunStop::UndefinedOpcode, 1, ""},
        WatchRunCase{"ParityFlagByMovA", {0x74, 0x01, 0xA5}, "", "bit:D0:w", RunStop::Watchpoint, 1,
                     "Watchpoint bit:D0:w: 0000 wrote 01 (was 00)"},
        WatchRunCase{"SfrBitOfPort", {0xC2, 0x93, 0xA5}, "S90=FF", "sfr:90:w", RunStop::Watchpoint, 1,
                     "Watchpoint sfr:90:w: 0000 wrote F7 (was FF)"},
        WatchRunCase{"SfrRead", {0xE5, 0x90, 0xA5}, "S90=3C", "sfr:90:r", RunStop::Watchpoint, 1,
                     "Watchpoint sfr:90:r: 0000 read 3C"},
        WatchRunCase{"PushWritesTheStack", {0x00, 0xC0, 0xE0, 0xA5}, "A=99 SP=2F", "internal:30:w",
                     RunStop::Watchpoint, 2, "Watchpoint internal:30:w: 0001 wrote 99 (was 00)"},
        WatchRunCase{"PopWritesItsByte", {0xD0, 0x40, 0xA5}, "SP=30 I30=66", "internal:40:w", RunStop::Watchpoint,
                     1, "Watchpoint internal:40:w: 0000 wrote 66 (was 00)"},
        WatchRunCase{"PopReadsTheStack", {0xD0, 0x40, 0xA5}, "SP=30 I30=66", "internal:30:r", RunStop::Watchpoint,
                     1, "Watchpoint internal:30:r: 0000 read 66"},
        WatchRunCase{"CallPushesOntoTheWatchedByte", {0x12, 0x00, 0x04, 0xA5, 0x22}, "SP=07", "internal:09:w",
                     RunStop::Watchpoint, 1, "Watchpoint internal:09:w: 0000 wrote 00 (was 00)"},
        WatchRunCase{"MovxWrite", {0x90, 0x10, 0x00, 0x74, 0x80, 0xF0, 0xA5}, "", "data:1000:w&80",
                     RunStop::Watchpoint, 3, "Watchpoint data:1000:w&80: 0005 wrote 80 (was 00)"},
        WatchRunCase{"MovxReadThroughR0", {0x78, 0x34, 0xE2, 0xA5}, "SA0=12 X1234=5A", "data:1234:r",
                     RunStop::Watchpoint, 2, "Watchpoint data:1234:r: 0002 read 5A"},
        WatchRunCase{"MovcReadsProgramMemory", {0x90, 0x00, 0x10, 0xE4, 0x93, 0xA5}, "C0010=42", "program:0010:r",
                     RunStop::Watchpoint, 3, "Watchpoint program:0010:r: 0004 read 42"},
        WatchRunCase{"IndirectWrite", {0x78, 0x50, 0x76, 0x0E, 0xA5}, "", "internal:50:w==0E", RunStop::Watchpoint,
                     2, "Watchpoint internal:50:w==0E: 0002 wrote 0E (was 00)"},
        WatchRunCase{"IndirectPointerRead", {0x78, 0x50, 0xE6, 0xA5}, "", "internal:00:r", RunStop::Watchpoint, 2,
                     "Watchpoint internal:00:r: 0002 read 50"},
        WatchRunCase{"RegisterOfBankTwo", {0x75, 0xD0, 0x10, 0x7F, 0x01, 0xA5}, "", "internal:17:w",
                     RunStop::Watchpoint, 2, "Watchpoint internal:17:w: 0003 wrote 01 (was 00)"},
        WatchRunCase{"RegisterOfAnotherBankUnseen", {0x7F, 0x01, 0xA5}, "", "internal:17:w",
                     RunStop::UndefinedOpcode, 1, ""},
        WatchRunCase{"AccumulatorByName", {0x74, 0x05, 0xA5}, "", "sfr:E0:w==05", RunStop::Watchpoint, 1,
                     "Watchpoint sfr:E0:w==05: 0000 wrote 05 (was 00)"},
        WatchRunCase{"StackPointerMovedByPush", {0xC0, 0xE0, 0xA5}, "SP=07", "sfr:81:w", RunStop::Watchpoint, 1,
                     "Watchpoint sfr:81:w: 0000 wrote 08 (was 07)"},
        WatchRunCase{"DptrByInc", {0xA3, 0xA5}, "DPTR=00FF", "sfr:83:w", RunStop::Watchpoint, 1,
                     "Watchpoint sfr:83:w: 0000 wrote 01 (was 00)"},
        WatchRunCase{"CarryByAdd", {0x24, 0xFF, 0xA5}, "A=01", "sfr:D0:w&80", RunStop::Watchpoint, 1,
                     "Watchpoint sfr:D0:w&80: 0000 wrote C0 (was 01)"},
        WatchRunCase{"ByNameTheSameValueIsNoWrite", {0x74, 0x00, 0xA5}, "", "sfr:E0:w", RunStop::UndefinedOpcode, 1,
                     ""},
        WatchRunCase{"ByAddressTheSameValueIsAWrite", {0x75, 0xE0, 0x00, 0xA5}, "", "sfr:E0:w",
                     RunStop::Watchpoint, 1, "Watchpoint sfr:E0:w: 0000 wrote 00 (was 00)"},
        WatchRunCase{"SelfLoopStillStops", {0x80, 0xFE}, "", "internal:30", RunStop::SelfLoop, 1, ""}),
    NamedAsPrinted{});

TEST(WatchedRun, OverlappedDataAndProgramAreOneSpace) {
    // The constructor argument makes external data and program memory the same bytes, so the MOVX
    // below writes to program address 0010 as well.
    Machine m(true);
    resetProcessor(m);
    // MOV DPTR,#0010; MOVX @DPTR,A; A5
    loadCode(m, 0x0000, {0x90, 0x00, 0x10, 0xF0, 0xA5});
    StopConditions conditions;
    // Names the program space although the instruction writes through the data space; the overlap
    // must make the two meet.
    conditions.watchpoints.push_back(*parseWatchpoint("program:0010:w").value);
    std::optional<WatchHit> hit;
    beginRun(m);
    const RunResult result = runWatched(m, RunLimits{0, {}, false}, conditions, hit);
    endRun(m);
    EXPECT_EQ(result.stop, RunStop::Watchpoint);
    ASSERT_TRUE(hit);
    // The access keeps the space the instruction used, not the one the watchpoint was written for.
    EXPECT_EQ(hit->access.space, AccessSpace::Data);
}

// The first of two watchpoints met by one instruction is the one named.
TEST(WatchedRun, TheFirstWatchpointMetIsNamed) {
    Machine m;
    resetProcessor(m);
    loadCode(m, 0x0000, {0x85, 0x30, 0x31, 0xA5});  // MOV 31h,30h
    StopConditions conditions;
    // Put in the list in the opposite order to the accesses, so that the index found tells order
    // of access from order in the list. In the bytes of MOV direct,direct the source 30 comes
    // before the destination 31.
    conditions.watchpoints.push_back(*parseWatchpoint("internal:31:w").value);
    conditions.watchpoints.push_back(*parseWatchpoint("internal:30:r").value);
    std::optional<WatchHit> hit;
    beginRun(m);
    runWatched(m, RunLimits{0, {}, false}, conditions, hit);
    endRun(m);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->watchpoint, 1u) << "the read of 30 comes before the write of 31";
}

// --- Conditional breakpoints ---------------------------------------------------

struct BreakCase {
    // Serves as the name of the case too, through PrintTo.
    const char* breakpoint;
    RunStop stop;
    // Leaves out the instruction at the breakpoint, as the run stops before it. One MOV and then
    // two instructions for each turn of the loop make 1 + 2 * (n - 1) at the nth arrival: 1, 3, 5,
    // 7, 9.
    uint64_t executed;
    uint8_t a;  // at the stop
};
void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.breakpoint; }

class ConditionalBreakpoint : public ::testing::TestWithParam<BreakCase> {};

// MOV R7,#5; loop: INC A; DJNZ R7,loop; A5. The run comes to 0002 five
// times: with R7 5, 4, 3, 2, 1 and A 0, 1, 2, 3, 4.
TEST_P(ConditionalBreakpoint, StopsWhenTheConditionHoldsTheGivenTime) {
    const BreakCase& c = GetParam();
    Machine m;
    resetProcessor(m);
    loadCode(m, 0x0000, {0x7F, 0x05, 0x04, 0xDF, 0xFD, 0xA5});
    StopConditions conditions;
    const Parsed<BreakpointCondition> parsed = parseBreakpointCondition(c.breakpoint);
    // Fatal, because the address and the condition are both taken from the value below.
    ASSERT_TRUE(parsed.value) << parsed.error;
    conditions.breakpoints.push_back(*parsed.value);
    // The address is handed over twice: in the limits as a place to stop, and in the conditions
    // with what must hold there. An address found in the limits alone is a plain breakpoint.
    const std::vector<uint16_t> addresses{parsed.value->address};
    std::optional<WatchHit> hit;
    beginRun(m);
    const RunResult result = runWatched(m, RunLimits{0, addresses, false}, conditions, hit);
    endRun(m);
    EXPECT_EQ(result.stop, c.stop);
    EXPECT_EQ(result.executed, c.executed);
    // A counts the turns already finished, which shows independently of the instruction count at
    // which arrival the run stopped.
    EXPECT_EQ(m.cpu.a, c.a);
}

// The count after # takes in only arrivals at which the condition holds: R7<5#2 skips the first
// (R7 is 5), counts the second (4) and stops at the third (3), after 5 instructions with A at 2.
// PSW&01 is the parity of A, first odd at the second arrival. [07] is R7 of bank 0. When nothing
// stops it, the run executes 1 + 5 * 2 = 11 instructions and meets the A5 with A at 5, as with #6,
// one more than the five arrivals.
INSTANTIATE_TEST_SUITE_P(Conditions, ConditionalBreakpoint,
                         ::testing::Values(BreakCase{"0002", RunStop::Breakpoint, 1, 0},
                                           BreakCase{"0002:R7==3", RunStop::Breakpoint, 5, 2},
                                           BreakCase{"0002:A>=3", RunStop::Breakpoint, 7, 3},
                                           BreakCase{"0002:A==0", RunStop::Breakpoint, 1, 0},
                                           BreakCase{"0002#3", RunStop::Breakpoint, 5, 2},
                                           BreakCase{"0002:R7<5#2", RunStop::Breakpoint, 5, 2},
                                           BreakCase{"0002:PSW&01", RunStop::Breakpoint, 3, 1},
                                           BreakCase{"0002:[07]==1", RunStop::Breakpoint, 9, 4},
                                           BreakCase{"0002:[30]==FF", RunStop::UndefinedOpcode, 11, 5},
                                           BreakCase{"0002#6", RunStop::UndefinedOpcode, 11, 5}),
                         NamedAsPrinted{});

// The hits go on being counted across runs: once reached, the count lets
// every later arrival stop.
TEST(ConditionalBreakpoint, TheHitCountIsKeptFromRunToRun) {
    Machine m;
    resetProcessor(m);
    loadCode(m, 0x0000, {0x7F, 0x05, 0x04, 0xDF, 0xFD, 0xA5});
    // Declared outside the loop because the hits are counted inside it; a new StopConditions for
    // each run would start again from zero.
    StopConditions conditions;
    conditions.breakpoints.push_back(*parseBreakpointCondition("0002#2").value);
    const std::vector<uint16_t> addresses{0x0002};
    std::optional<WatchHit> hit;
    std::vector<uint64_t> counts;
    // The machine is not reset between the runs, so each one goes on from 0002, where the one
    // before stopped.
    for (int run = 0; run < 3; ++run) {
        beginRun(m);
        counts.push_back(runWatched(m, RunLimits{0, addresses, false}, conditions, hit).executed);
        endRun(m);
    }
    // The first run needs the MOV and one turn of the loop to reach the second arrival, 3
    // instructions. The later ones begin on the breakpoint, do not stop there at once, and come
    // back after INC and DJNZ, 2 instructions.
    EXPECT_EQ(counts, (std::vector<uint64_t>{3, 2, 2}));
    // Two arrivals in the first run and one in each of the others. Starting a run on the
    // breakpoint is not a hit, or this would be 6.
    EXPECT_EQ(conditions.breakpoints[0].hits, 4u);
}

// A plain breakpoint among conditional ones stops as in the full-speed loop.
TEST(ConditionalBreakpoint, APlainBreakpointBesideAConditionalOneStopsAsBefore) {
    Machine m;
    resetProcessor(m);
    loadCode(m, 0x0000, {0x7F, 0x05, 0x04, 0xDF, 0xFD, 0xA5});
    StopConditions conditions;
    // Never holds, since A goes no higher than 5 in this program, so all five arrivals at 0002
    // must be passed over.
    conditions.breakpoints.push_back(*parseBreakpointCondition("0002:A==9").value);
    // 0005 is listed here and has no entry in the conditions, which makes it the plain one.
    const std::vector<uint16_t> addresses{0x0002, 0x0005};
    std::optional<WatchHit> hit;
    beginRun(m);
    const RunResult result = runWatched(m, RunLimits{0, addresses, false}, conditions, hit);
    endRun(m);
    // The plain breakpoint stops before the A5 at 0005 is executed; had it been missed, the stop
    // would be UndefinedOpcode.
    EXPECT_EQ(result.stop, RunStop::Breakpoint);
    EXPECT_EQ(m.cpu.pc, 0x0005);
}


// --- In timed mode -------------------------------------------------------------

// Timer 0 in mode 2 overflows every 16 cycles; its routine at 000B counts
// the interrupts in internal RAM 40 while the main program waits in a jump
// to itself.
//   0000 LJMP 0030; 000B INC 40h; RETI
//   0030 MOV TMOD,#02; MOV TH0,#F0; MOV TL0,#F0; MOV IE,#82; SETB TR0; SJMP $
void loadTimerCounter(Machine& m) {
    // The reset comes first and timed mode after it, so that the run starts with the flag on.
    resetProcessor(m);
    m.timed.on = true;
    loadCode(m, 0x0000, {0x02, 0x00, 0x30});
    // 000B is the vector of timer 0, and the three bytes of the routine sit in it directly. That
    // is why the program at 0000 has to jump away to 0030.
    loadCode(m, 0x000B, {0x05, 0x40, 0x32});
    // SETB TR0 comes last, when the mode, the reload value and the interrupt enable are in place.
    // IE 82 is EA with the timer 0 source. TL0 starts from F0 like the reload value in TH0, which
    // makes the first period 16 cycles as well.
    loadCode(m, 0x0030, {0x75, 0x89, 0x02, 0x75, 0x8C, 0xF0, 0x75, 0x8A, 0xF0, 0x75, 0xA8, 0x82, 0xD2, 0x8C,
                         0x80, 0xFE});
}

// What two runs must have in common to count as the same stop. The defaulted comparison takes in
// all five fields, so a difference of a single cycle fails the test.
struct TimedStop {
    RunStop stop;
    uint64_t executed;
    uint64_t cycles;
    uint16_t pc;
    // Read from RAM 40, so it counts the INCs that were executed and not the interrupts taken: at
    // a breakpoint on the vector it is one behind.
    uint8_t interrupts;
    bool operator==(const TimedStop&) const = default;
};
// The uint8_t is widened to int, as a stream would otherwise write it as a character. The pc comes
// out in decimal: 000D shows as 13.
std::ostream& operator<<(std::ostream& os, const TimedStop& s) {
    return os << "stop " << static_cast<int>(s.stop) << " after " << s.executed << " at cycle " << s.cycles
              << ", pc " << s.pc << ", " << int{s.interrupts} << " interrupts";
}

// Makes its own machine and conditions for every call, so the threaded and the stepped run start
// alike. Either text may be null, and then that kind of stop is left out.
TimedStop watchedTimedRun(const char* watchpoint, const char* breakpoint, bool stepped) {
    Machine m;
    loadTimerCounter(m);
    StopConditions conditions;
    std::vector<uint16_t> addresses;
    if (watchpoint != nullptr) conditions.watchpoints.push_back(*parseWatchpoint(watchpoint).value);
    if (breakpoint != nullptr) {
        conditions.breakpoints.push_back(*parseBreakpointCondition(breakpoint).value);
        // The limits need the address as well as the condition, so it is taken from the entry just
        // added.
        addresses.push_back(conditions.breakpoints.back().address);
    }
    std::optional<WatchHit> hit;
    // Does nothing when called; being there is what selects the stepped path.
    const StepObserver eachStep = [](uint16_t, const std::array<uint8_t, 3>&) {};
    beginRun(m);
    const RunResult result =
        runWatched(m, RunLimits{100000, addresses, true}, conditions, hit, stepped ? eachStep : StepObserver{});
    endRun(m);
    return {result.stop, result.executed, m.timed.cycles, m.cpu.pc, m.iram[0x40]};
}

// The interrupts come as the timer makes them whichever path the run takes:
// a watchpoint on the routine's write and a breakpoint at the vector with a
// hit count stop the threaded and the stepped run at the same instruction
// and cycle, with the routine run the number of times asked for.
TEST(TimedWatchedRun, TheInterruptRoutineStopsEveryPathAtTheSameCycle) {
    // The third INC 40h writes 03. The run stops after that instruction, so the byte already holds
    // 3 and the pc is 000B + 2 = 000D, on the RETI.
    const TimedStop watched = watchedTimedRun("internal:40:w==03", nullptr, false);
    EXPECT_EQ(watched.stop, RunStop::Watchpoint);
    EXPECT_EQ(watched.interrupts, 3);
    EXPECT_EQ(watched.pc, 0x000D);
    // The stepped run must agree in every field, cycles and instruction count included.
    EXPECT_EQ(watchedTimedRun("internal:40:w==03", nullptr, true), watched);

    // A breakpoint stops before its instruction: at the third arrival at 000B the INC is still to
    // come, and the byte holds the 2 of the routines before.
    const TimedStop third = watchedTimedRun(nullptr, "000B#3", false);
    EXPECT_EQ(third.stop, RunStop::Breakpoint);
    EXPECT_EQ(third.pc, 0x000B);
    EXPECT_EQ(third.interrupts, 2) << "the third interrupt's routine has not run yet";
    EXPECT_EQ(watchedTimedRun(nullptr, "000B#3", true), third);
    // Three overflows of 16 cycles from the SETB TR0 on, each taken after
    // the instruction it comes in: the third vectoring is past cycle 48.
    EXPECT_GT(third.cycles, 48u);
    // LJMP and the four MOVs take 2 cycles each and SETB one, 11 before the timer runs, which puts
    // the third overflow near cycle 59. The rest of the margin is for finishing the jump under way
    // and for the vectoring.
    EXPECT_LT(third.cycles, 80u);
}

}  // namespace
}  // namespace tarno::test

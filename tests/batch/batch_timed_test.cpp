// Timed mode in batch mode: its options, the pin file, the report's figures,
// pins driving INT0, and serial input paced at the line's rate.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "../io/hex_records.h"
#include "batch/batch.h"
#include "batch/pin_file.h"
#include "shell/clock_option.h"
#include "support/scratch_directory.h"

namespace tarno {
namespace {

BatchParse parse(std::vector<std::string_view> args) { return parseBatchOptions(args); }

TEST(BatchTimedOptions, SwitchClockAndPins) {
    struct Case {
        std::vector<std::string_view> args;
        bool timed;
        uint32_t xtal;
        std::string_view pins;
    };
    const Case cases[] = {
        {{"p.hex"}, false, 11'059'200, ""},
        {{"p.hex", "--timed"}, true, 11'059'200, ""},
        {{"/T", "p.hex"}, true, 11'059'200, ""},
        {{"-timed", "p.hex"}, true, 11'059'200, ""},
        {{"--timed", "--xtal", "12M", "p.hex"}, true, 12'000'000, ""},
        {{"--timed", "--xtal", "11.0592M", "p.hex"}, true, 11'059'200, ""},
        {{"--timed", "--xtal", "24000000", "p.hex"}, true, 24'000'000, ""},
        {{"--timed", "--xtal", "32.768k", "p.hex"}, true, 32'768, ""},
        {{"--timed", "--pins", "pins.txt", "p.hex"}, true, 11'059'200, "pins.txt"},
    };
    for (const Case& c : cases) {
        const BatchParse result = parse(c.args);
        ASSERT_TRUE(result.options) << result.error;
        EXPECT_EQ(result.options->timed, c.timed);
        EXPECT_EQ(result.options->xtalHz, c.xtal);
        EXPECT_EQ(result.options->pinsFile, c.pins);
    }
}

TEST(BatchTimedOptions, RefusedWithAMessage) {
    struct Case {
        std::vector<std::string_view> args;
        std::string_view error;
    };
    const Case cases[] = {
        {{"--timed", "--xtal", "fast", "p.hex"}, "--xtal needs a clock in hertz from 1000 to 100000000"},
        {{"--timed", "--xtal", "0", "p.hex"}, "--xtal needs a clock"},
        {{"--timed", "--xtal", "200M", "p.hex"}, "--xtal needs a clock"},
        {{"--timed", "--xtal", "1.5", "p.hex"}, "--xtal needs a clock"},
        {{"--timed", "--xtal", "11.0592", "p.hex"}, "--xtal needs a clock"},
        {{"--timed", "--xtal", "12M5", "p.hex"}, "--xtal needs a clock"},
        {{"--timed", "--xtal"}, "--xtal needs a clock in hertz"},
        {{"--xtal", "12M", "p.hex"}, "--xtal belongs to timed mode: add --timed"},
        {{"--pins", "f", "p.hex"}, "--pins belongs to timed mode: add --timed"},
        {{"--timed", "--pins"}, "--pins needs a file of pin changes"},
        {{"--timed", "/Hardware", "p.hex"}, "timed mode and hardware emulation exclude each other"},
    };
    for (const Case& c : cases) {
        const BatchParse result = parse(c.args);
        EXPECT_FALSE(result.options) << c.error;
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    }
}

TEST(BatchTimedOptions, XtalForms) {
    EXPECT_EQ(parseXtal("11059200"), 11'059'200u);
    EXPECT_EQ(parseXtal("11.0592M"), 11'059'200u);
    EXPECT_EQ(parseXtal("12m"), 12'000'000u);
    EXPECT_EQ(parseXtal("1000"), 1'000u);
    EXPECT_EQ(parseXtal("999"), std::nullopt);
    EXPECT_EQ(parseXtal("1.0000001M"), std::nullopt) << "not a whole number of hertz";
    EXPECT_EQ(parseXtal(""), std::nullopt);
    EXPECT_EQ(parseXtal("M"), std::nullopt);
    EXPECT_EQ(parseXtal("-12M"), std::nullopt);
    EXPECT_EQ(parseXtal("99999999999999M"), std::nullopt);
}

TEST(PinFile, LinesInOrderOfCycle) {
    const PinFileParse parse = parsePinText("# INT0 pulse\n120000 P3.2 0\n\n  100 INT1 0\r\n120000 p1.7 1\n5 T2EX 1\n");
    ASSERT_EQ(parse.error, "");
    EXPECT_EQ(parse.changes, (std::vector<PinChange>{{5, 1, 1, true}, {100, 3, 3, false}, {120000, 3, 2, false},
                                                     {120000, 1, 7, true}}));
}

TEST(PinFile, BadLinesNameTheLineAndWhy) {
    struct Case {
        std::string_view text;
        std::string_view error;
    };
    const Case cases[] = {
        {"10 P3.2\n", "1: a line is CYCLE PIN LEVEL"},
        {"1 P3.2 0\nx P3.2 0\n", "2: the cycle is a decimal count"},
        {"10 P4.0 0\n", "1: the pin is P0.0 to P3.7"},
        {"10 P3.8 0\n", "1: the pin is"},
        {"10 INT2 0\n", "1: the pin is"},
        {"10 P3.2 high\n", "1: the level is 0 or 1"},
        {"10 P3.2 0 extra\n", "1: a line is"},
        {"99999999999999999999 P3.2 0\n", "1: the cycle"},
    };
    for (const Case& c : cases) {
        const PinFileParse parse = parsePinText(c.text);
        EXPECT_TRUE(parse.changes.empty());
        EXPECT_TRUE(parse.error.starts_with(c.error)) << parse.error;
    }
}

class BatchTimed : public ::testing::Test {
protected:
    struct Run {
        int status;
        std::string out;
        std::string err;
    };
    Run run(std::vector<std::string> args, const std::string& input = "") {
        std::vector<std::string_view> views(args.begin(), args.end());
        const BatchParse parse = parseBatchOptions(views);
        if (!parse.options) return {batchBadUsage, "", parse.error};
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        EXPECT_EQ(::write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
        ::close(fds[1]);
        const std::string outPath = (directory / "out.txt").string();
        const std::string errPath = (directory / "err.txt").string();
        const int outFd = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int errFd = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int status = runBatch(*parse.options, BatchStreams{fds[0], outFd, errFd});
        ::close(outFd);
        ::close(errFd);
        ::close(fds[0]);
        return {status, readFile(outPath), readFile(errPath)};
    }
    static std::string readFile(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    std::string program(std::initializer_list<uint8_t> bytes) {
        return directory.write("prog.hex", test::intelHex(0x0000, bytes));
    }
    // The number after "key": in a JSON report.
    static std::string field(const std::string& json, const std::string& key) {
        const std::size_t at = json.find("\"" + key + "\":");
        if (at == std::string::npos) return "";
        const std::size_t start = at + key.size() + 3;
        return json.substr(start, json.find_first_of(",}", start) - start);
    }
    const test::ScratchDirectory directory{"tarno-batch-timed"};
};

TEST_F(BatchTimed, ReportGivesCyclesAndSimulatedSeconds) {
    // NOP, MUL AB, SJMP $: 1 + 4 + 2 cycles.
    const std::string hex = program({0x00, 0xA4, 0x80, 0xFE});
    Run r = run({"--batch", hex, "--timed", "--xtal", "12M", "--json"});
    EXPECT_EQ(r.status, batchStopped) << r.err;
    EXPECT_EQ(field(r.out, "cycles"), "7");
    EXPECT_EQ(field(r.out, "seconds"), "0.000007000");
    EXPECT_EQ(field(r.out, "xtal"), "12000000");
    r = run({"--batch", hex, "--timed", "--xtal", "12M"});
    EXPECT_NE(r.err.find("Stopped at 0002 after 3 instructions (self-loop)\n7 cycles, 0.007 ms simulated at 12 MHz\n"),
              std::string::npos)
        << r.err;
    // Untimed, the report is as it always was.
    r = run({"--batch", hex, "--json"});
    EXPECT_EQ(field(r.out, "cycles"), "");
}

// INT0 low from cycle 100 to 400 through a pin file; the ISR counts in R7.
// Edge-triggered it runs once; level-triggered, again and again while low.
TEST_F(BatchTimed, PinFileDrivesInt0EdgeOrLevel) {
    const std::string pins = directory.write("pins.txt", "100 P3.2 0\n400 INT0 1\n");
    struct Case {
        bool edge;
        const char* entries;  // R7 as the dump shows it
    };
    for (const Case c : {Case{true, "01"}, Case{false, "32"}}) {
        // LJMP 0100; 0003: INC R7, RETI; 0100: [SETB IT0,] MOV IE,#81, NOPs.
        std::string hex = test::intelHex(0x0000, {0x02, 0x01, 0x00, 0x0F, 0x32});
        hex.erase(hex.rfind(":00000001FF"));
        hex += c.edge ? test::intelHex(0x0100, {0xD2, 0x88, 0x75, 0xA8, 0x81}) : test::intelHex(0x0100, {0x75, 0xA8, 0x81});
        directory.write("int0.hex", hex);
        const Run r = run({"--batch", (directory / "int0.hex").string(), "--timed", "--pins", pins, "--max", "700",
                           "--dump", "internal:7:1", "--json"});
        EXPECT_EQ(r.status, batchStopped) << r.err;
        EXPECT_NE(r.out.find(std::string("\"internal:7:1\":\"") + c.entries + "\""), std::string::npos)
            << r.out;
    }
}

// A pin file that cannot be read or used fails as any file named on the
// command line does (status 1), not as bad arguments.
TEST_F(BatchTimed, BadPinFileFailsAsAFile) {
    const std::string hex = program({0x80, 0xFE});
    const std::string pins = directory.write("pins.txt", "10 P3.2 0\n20 P9.9 1\n");
    Run r = run({"--batch", hex, "--timed", "--pins", pins});
    EXPECT_EQ(r.status, batchFileFailed);
    EXPECT_NE(r.err.find("tarno: pin file " + pins + " line 2: the pin is"), std::string::npos) << r.err;
    r = run({"--batch", hex, "--timed", "--pins", (directory / "missing.txt").string()});
    EXPECT_EQ(r.status, batchFileFailed);
    EXPECT_NE(r.err.find("cannot read the pin file"), std::string::npos) << r.err;
}

// An echo at 9600 baud (Timer 1 mode 2, TH1 = FD, SCON = 50): every byte
// comes back, no faster than the line carries it (960 cycles a frame), and
// the run ends when the input has ended and the program can only wait.
TEST_F(BatchTimed, SerialEchoIsPacedAndEndsWithTheInput) {
    const std::string hex = program({
        0x75, 0x89, 0x20,  // 0000 MOV TMOD,#20
        0x75, 0x8D, 0xFD,  // 0003 MOV TH1,#FD
        0x75, 0x8B, 0xFD,  // 0006 MOV TL1,#FD
        0xD2, 0x8E,        // 0009 SETB TR1
        0x75, 0x98, 0x50,  // 000B MOV SCON,#50
        0x30, 0x98, 0xFD,  // 000E JNB RI,000E
        0xE5, 0x99,        // 0011 MOV A,SBUF
        0xC2, 0x98,        // 0013 CLR RI
        0xF5, 0x99,        // 0015 MOV SBUF,A
        0x80, 0xF5,        // 0017 SJMP 000E
    });
    const Run r = run({"--batch", hex, "--timed", "--max", "10000000", "--json"}, "hello");
    EXPECT_EQ(r.status, batchStopped) << r.err;
    EXPECT_NE(r.out.find("\"serial\":\"68656C6C6F\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"stop\":\"input-ended\""), std::string::npos) << r.out;
    const long long cycles = std::stoll(field(r.out, "cycles"));
    EXPECT_GE(cycles, 5 * 960) << "five frames at 9600 baud";
    EXPECT_LT(cycles, 10 * 960);
}

// SDCC's start-up often sets SCON before it starts Timer 1: the receiver
// finds its bit clock when the timer comes.
TEST_F(BatchTimed, ReceiverSetUpBeforeItsClockStillReceives) {
    const std::string hex = program({
        0x75, 0x98, 0x50,  // 0000 MOV SCON,#50
        0x75, 0x89, 0x20,  // 0003 MOV TMOD,#20
        0x75, 0x8D, 0xFD,  // 0006 MOV TH1,#FD
        0x78, 0xFF,        // 0009 MOV R0,#FF
        0xD8, 0xFE,        // 000B DJNZ R0,000B (a while before the clock)
        0xD2, 0x8E,        // 000D SETB TR1
        0x30, 0x98, 0xFD,  // 000F JNB RI,000F
        0xE5, 0x99,        // 0012 MOV A,SBUF
        0xC2, 0x98,        // 0014 CLR RI
        0xF5, 0x99,        // 0016 MOV SBUF,A
        0x80, 0xF5,        // 0018 SJMP 000F
    });
    const Run r = run({"--batch", hex, "--timed", "--max", "10000000", "--json"}, "ok");
    EXPECT_NE(r.out.find("\"serial\":\"6F6B\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"stop\":\"input-ended\""), std::string::npos) << r.out;
}

// A program waiting for input that has ended is not stopped while a pin
// change from the pin file is still to come: here INT0 at cycle 50000, whose
// routine clears P1 and turns interrupts off. Only then does it wait in vain.
TEST_F(BatchTimed, InputEndedWaitsForThePinChangesStillToCome) {
    std::string hex = test::intelHex(0x0000, {0x02, 0x01, 0x00, 0x75, 0x90, 0x00, 0xC2, 0xAF, 0x32});
    hex.erase(hex.rfind(":00000001FF"));
    hex += test::intelHex(0x0100, {
                                      0x75, 0x89, 0x20,  // MOV TMOD,#20
                                      0x75, 0x8D, 0xFD,  // MOV TH1,#FD
                                      0xD2, 0x8E,        // SETB TR1
                                      0x75, 0x98, 0x50,  // MOV SCON,#50
                                      0xD2, 0x88,        // SETB IT0
                                      0x75, 0xA8, 0x81,  // MOV IE,#81
                                      0x30, 0x98, 0xFD,  // JNB RI,$
                                      0x80, 0xFE,        // SJMP $
                                  });
    directory.write("wait.hex", hex);
    const std::string pins = directory.write("pins.txt", "50000 INT0 0\n");
    const Run r = run({"--batch", (directory / "wait.hex").string(), "--timed", "--pins", pins, "--max", "10000000",
                       "--json"});
    EXPECT_NE(r.out.find("\"stop\":\"input-ended\""), std::string::npos) << r.out;
    EXPECT_GT(std::stoll(field(r.out, "cycles")), 50000);
    const std::string sfr = r.out.substr(r.out.find("\"sfr\":\"") + 7, 256);
    EXPECT_EQ(sfr.substr(0x10 * 2, 2), "00") << "P1 cleared by the INT0 routine";
}

// Timer 0 in mode 2, reloading 06: an overflow every 250 machine cycles,
// whose routine at 000B counts in internal RAM 30 while main waits in SJMP $.
std::string timerTicks() {
    std::string hex = test::intelHex(0x0000, {0x02, 0x01, 0x00});  // LJMP 0100
    hex.erase(hex.rfind(":00000001FF"));
    std::string isr = test::intelHex(0x000B, {0x05, 0x30, 0x32});  // INC 30h; RETI
    isr.erase(isr.rfind(":00000001FF"));
    return hex + isr +
           test::intelHex(0x0100, {
                                      0x75, 0x89, 0x02,  // 0100 MOV TMOD,#02
                                      0x75, 0x8C, 0x06,  // 0103 MOV TH0,#06
                                      0x75, 0x8A, 0x06,  // 0106 MOV TL0,#06
                                      0x75, 0xA8, 0x82,  // 0109 MOV IE,#82 (EA, ET0)
                                      0xD2, 0x8C,        // 010C SETB TR0
                                      0x80, 0xFE,        // 010E SJMP $
                                  });
}

// Watchpoints and conditions in timed mode stop where the timers say. The
// timer counts from cycle 11, the end of SETB TR0: overflow n comes in cycle
// 11 + 250n. A flag set in the last cycle of an instruction is taken after
// the next one, and the call takes 2 cycles: the first overflow (261, the
// end of an SJMP) is entered at 265, the second (511, inside one) at 514,
// the third (761, at the end of one) at 765 = 11 + 3 x 250 + 4, after 381
// instructions (6 before the wait, 126 + 122 + 123 rounds of the SJMP, two
// routines of 2). The plain breakpoint is the full-speed timed run's, the
// rest the watched run's.
TEST_F(BatchTimed, WatchpointsAndConditionsStopWhereTheTimersSay) {
    const std::string hex = directory.write("ticks.hex", timerTicks());
    struct Case {
        std::vector<std::string> stopOn;
        std::string_view stop;  // as the JSON report quotes it
        std::string_view instructions;
        std::string_view pc;
        std::string_view cycles;
        std::string_view ticks;  // internal 30
    };
    const Case cases[] = {
        {{"--break", "000B"}, "\"breakpoint\"", "132", "11", "265", "00"},
        {{"--break", "000B#2"}, "\"breakpoint\"", "256", "11", "514", "01"},
        {{"--break", "000B#3"}, "\"breakpoint\"", "381", "11", "765", "02"},
        {{"--break", "000B:[30]==02"}, "\"breakpoint\"", "381", "11", "765", "02"},
        // Stopped after the routine's INC: one instruction and one cycle on.
        {{"--watch", "internal:30:w==03"}, "\"watchpoint\"", "382", "13", "766", "03"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--batch", hex, "--timed", "--max", "2000", "--json", "--dump", "internal:30:1"};
        args.insert(args.end(), c.stopOn.begin(), c.stopOn.end());
        const Run r = run(args);
        const std::string what = c.stopOn[0] + " " + c.stopOn[1];
        EXPECT_EQ(r.status, batchStopped) << what << ": " << r.err;
        EXPECT_EQ(field(r.out, "stop"), c.stop) << what;
        EXPECT_EQ(field(r.out, "instructions"), c.instructions) << what;
        // The report's own pc, after the instruction count (a watchpoint's object has one too).
        EXPECT_EQ(field(r.out.substr(r.out.find("\"instructions\":")), "pc"), c.pc) << what;
        EXPECT_EQ(field(r.out, "cycles"), c.cycles) << what;
        EXPECT_NE(r.out.find("\"internal:30:1\":\"" + std::string(c.ticks) + "\""), std::string::npos) << what << ": " << r.out;
    }
}

// The text report names the write the watchpoint met and the cycles it came at.
TEST_F(BatchTimed, AWatchpointStopNamesTheRoutinesWriteAndItsCycle) {
    const std::string hex = directory.write("ticks.hex", timerTicks());
    const Run r = run({"--batch", hex, "--timed", "--max", "2000", "--watch", "internal:30:w==03"});
    EXPECT_EQ(r.status, batchStopped) << r.err;
    EXPECT_NE(r.err.find("Stopped at 000D after 382 instructions (watchpoint)\n"
                         "766 cycles, 0.831 ms simulated at 11.0592 MHz\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("Watchpoint internal:30:w==03: 000B wrote 03 (was 02)"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace tarno

#include "batch/batch.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../io/hex_records.h"
#include "support/patience.h"
#include "support/scratch_directory.h"

namespace tarno {
namespace {

// A flat reading of the batch JSON: enough to check its shape and values.
struct JsonValue {
    enum class Kind { String, Number, Object } kind = Kind::String;
    std::string text;  // the string's contents or the number as written
    std::vector<std::pair<std::string, JsonValue>> members;

    const JsonValue& operator[](std::string_view key) const {
        for (const auto& [name, value] : members)
            if (name == key) return value;
        throw std::runtime_error("no member " + std::string(key));
    }
    std::vector<std::string> keys() const {
        std::vector<std::string> out;
        for (const auto& member : members) out.push_back(member.first);
        return out;
    }
    long long number() const { return std::stoll(text); }
};

class JsonReader {
public:
    explicit JsonReader(std::string_view text) : text_(text) {}
    JsonValue document() {
        JsonValue value = object();
        if (position_ != text_.size()) fail("text after the object");
        return value;
    }

private:
    [[noreturn]] void fail(const std::string& why) {
        throw std::runtime_error(why + " at " + std::to_string(position_));
    }
    char peek() { return position_ < text_.size() ? text_[position_] : '\0'; }
    void expect(char c) {
        if (peek() != c) fail(std::string("expected ") + c);
        ++position_;
    }
    std::string string() {
        expect('"');
        std::string out;
        while (peek() != '"') {
            if (peek() == '\0' || peek() == '\\') fail("unexpected character in string");
            out += text_[position_++];
        }
        ++position_;
        return out;
    }
    JsonValue value() {
        JsonValue v;
        if (peek() == '{') return object();
        if (peek() == '"') {
            v.text = string();
            return v;
        }
        v.kind = JsonValue::Kind::Number;
        while (std::isdigit(static_cast<unsigned char>(peek())) || peek() == '.' || peek() == '-' ||
               peek() == 'e' || peek() == 'E' || peek() == '+')
            v.text += text_[position_++];
        if (v.text.empty()) fail("expected a value");
        return v;
    }
    JsonValue object() {
        JsonValue v;
        v.kind = JsonValue::Kind::Object;
        expect('{');
        while (peek() != '}') {
            if (!v.members.empty()) expect(',');
            std::string key = string();
            expect(':');
            v.members.emplace_back(std::move(key), value());
        }
        ++position_;
        return v;
    }
    std::string_view text_;
    std::size_t position_ = 0;
};

struct BatchRun {
    int status;
    std::string out;
    std::string err;
};

class BatchTest : public ::testing::Test {
protected:
    std::string writeFile(const std::string& name, const std::string& text) { return directory.write(name, text); }
    std::string program(std::initializer_list<uint8_t> bytes, uint16_t address = 0x0000) {
        return writeFile("prog.hex", test::intelHex(address, bytes));
    }

    // Runs with the given arguments; input arrives through a pipe that is
    // closed after it unless keepInputOpen. Output and reports go to files.
    BatchRun run(std::vector<std::string> args, const std::string& input = "",
                 bool keepInputOpen = false) {
        std::vector<std::string_view> views(args.begin(), args.end());
        const BatchParse parse = parseBatchOptions(views);
        if (!parse.options) return {batchBadUsage, "", parse.error};
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        EXPECT_EQ(::write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
        if (!keepInputOpen) ::close(fds[1]);
        const std::string outPath = (directory / "out.txt").string();
        const std::string errPath = (directory / "err.txt").string();
        const int outFd = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int errFd = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int status = runBatch(*parse.options, BatchStreams{fds[0], outFd, errFd});
        ::close(outFd);
        ::close(errFd);
        ::close(fds[0]);
        if (keepInputOpen) ::close(fds[1]);
        return {status, readFile(outPath), readFile(errPath)};
    }
    static std::string readFile(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    JsonValue runJson(std::vector<std::string> args, const std::string& input = "") {
        args.push_back("--json");
        const BatchRun result = run(std::move(args), input);
        EXPECT_EQ(result.status, batchStopped) << result.err;
        EXPECT_TRUE(result.out.ends_with("}\n")) << result.out;
        EXPECT_EQ(result.out.find('\n'), result.out.size() - 1) << "one line";
        return JsonReader(std::string_view(result.out).substr(0, result.out.size() - 1)).document();
    }

    const test::ScratchDirectory directory{"tarno-batch"};
};

// Two hexadecimal digits of a byte inside a hex string.
std::string byteAt(const std::string& hex, std::size_t index) { return hex.substr(index * 2, 2); }

TEST_F(BatchTest, StopsOnTheUndefinedOpcodeWithoutCountingIt) {
    const std::string file = program({0x74, 0x41, 0x00, 0xA5});  // MOV A,#41h; NOP; A5
    const BatchRun result = run({"--batch", file});
    EXPECT_EQ(result.status, batchStopped);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, file + ": 4 bytes loaded\n"
                          "Stopped at 0003 after 2 instructions (undefined-opcode)\n"
                          "A=41 B=00 PSW=00 SP=07 DPTR=0000 PC=0003 R0=00 R1=00 R2=00 R3=00 R4=00 "
                          "R5=00 R6=00 R7=00\n");
}

TEST_F(BatchTest, StopReportShowsTheSelectedBank) {
    const std::string file = program({
        0x78, 0x11,        // MOV R0,#11h (bank 0)
        0x75, 0xD0, 0x10,  // MOV PSW,#10h: bank 2
        0x78, 0x22,        // MOV R0,#22h
        0x7F, 0x5A,        // MOV R7,#5Ah
        0xA5,
    });
    const BatchRun result = run({"--batch", file});
    EXPECT_NE(result.err.find("A=00 B=00 PSW=10 SP=07 DPTR=0000 PC=0009 R0=22 R1=00 R2=00 R3=00 R4=00 "
                              "R5=00 R6=00 R7=5A\n"),
              std::string::npos)
        << result.err;
}

TEST_F(BatchTest, StopReasons) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<std::string> extra;
        const char* stop;
        long long instructions;
        long long pc;
    };
    const Case cases[] = {
        {"SJMP to itself", {0x00, 0x00, 0x80, 0xFE}, {}, "self-loop", 3, 0x0002},
        {"LJMP to itself", {0x00, 0x02, 0x00, 0x01}, {}, "self-loop", 2, 0x0001},
        // AJMP 0000 at 0000: the page of the next PC is 0.
        {"AJMP to itself", {0x01, 0x00}, {}, "self-loop", 1, 0x0000},
        // NOP; SJMP back to the NOP: a loop, but not onto itself.
        {"count", {0x00, 0x80, 0xFD}, {"--max", "7"}, "count", 7, 0x0001},
        {"count of one", {0x00, 0x80, 0xFD}, {"--max", "1"}, "count", 1, 0x0001},
        {"breakpoint", {0x00, 0x00, 0x00, 0xA5}, {"--break", "2"}, "breakpoint", 2, 0x0002},
        {"unreached breakpoint", {0x00, 0xA5}, {"--break", "1234"}, "undefined-opcode", 1, 0x0001},
        {"one of several breakpoints", {0x00, 0x00, 0x00, 0xA5}, {"--break", "9", "--break", "1"},
         "breakpoint", 1, 0x0001},
        // The PC starts on the breakpoint; it counts only once the loop comes back.
        {"break at the start", {0x00, 0x80, 0xFD}, {"--break", "0"}, "breakpoint", 2, 0x0000},
        {"undefined opcode first", {0xA5}, {"--max", "5"}, "undefined-opcode", 0, 0x0000},
        // MOV R7,#5; loop: INC A; DJNZ R7,loop; A5: at 0002 with R7 5, 4, 3, 2, 1.
        {"conditional breakpoint", {0x7F, 0x05, 0x04, 0xDF, 0xFD, 0xA5}, {"--break", "2:R7==3"}, "breakpoint", 5,
         0x0002},
        {"breakpoint's hit count", {0x7F, 0x05, 0x04, 0xDF, 0xFD, 0xA5}, {"--break", "2#4"}, "breakpoint", 7,
         0x0002},
        {"condition never met", {0x7F, 0x05, 0x04, 0xDF, 0xFD, 0xA5}, {"--break", "2:[30]==FF"},
         "undefined-opcode", 11, 0x0005},
        {"watchpoint", {0x7F, 0x05, 0x04, 0xDF, 0xFD, 0xA5}, {"--watch", "internal:07:w==02"}, "watchpoint", 7,
         0x0002},
        {"count before a watchpoint", {0x7F, 0x05, 0x04, 0xDF, 0xFD, 0xA5},
         {"--watch", "internal:07:w==02", "--max", "7"}, "count", 7, 0x0002},
        {"watchpoint and a plain breakpoint", {0x7F, 0x05, 0x04, 0xDF, 0xFD, 0xA5},
         {"--watch", "internal:07:w==02", "--break", "3"}, "breakpoint", 2, 0x0003},
    };
    for (const Case& c : cases) {
        const std::string file =
            writeFile("prog.hex", test::intelHex(0x0000, std::span<const uint8_t>(c.bytes)));
        // A traced run takes its own loop, and a run with the history its
        // pieces: each must stop where the full-speed one does.
        for (const std::string_view way : {"", ", traced", ", with the history"}) {
            std::vector<std::string> args{"--batch", file};
            args.insert(args.end(), c.extra.begin(), c.extra.end());
            if (way == ", traced") args.insert(args.end(), {"--trace-last", "1"});
            if (way == ", with the history") args.push_back("--history");
            const std::string name = std::string(c.name) + std::string(way);
            const JsonValue json = runJson(args);
            EXPECT_EQ(json["stop"].text, c.stop) << name;
            EXPECT_EQ(json["instructions"].number(), c.instructions) << name;
            EXPECT_EQ(json["pc"].number(), c.pc) << name;
        }
    }
}

// MOV 30h,#3Fh; MOV 30h,#05h; MOV A,30h; A5.
TEST_F(BatchTest, AWatchpointStopIsNamedInBothReports) {
    const std::string file = program({0x75, 0x30, 0x3F, 0x75, 0x30, 0x05, 0xE5, 0x30, 0xA5});
    const BatchRun text = run({"--batch", file, "--watch", "internal:30:w == 5"});
    EXPECT_EQ(text.status, batchStopped);
    EXPECT_EQ(text.err, file + ": 9 bytes loaded\n"
                              "Stopped at 0006 after 2 instructions (watchpoint)\n"
                              "A=00 B=00 PSW=00 SP=07 DPTR=0000 PC=0006 R0=00 R1=00 R2=00 R3=00 R4=00 "
                              "R5=00 R6=00 R7=00\n"
                              "Watchpoint internal:30:w==05: 0003 wrote 05 (was 3F)\n");
    const JsonValue json = runJson({"--batch", file, "--watch", "internal:31", "--watch", "internal:30:r"});
    EXPECT_EQ(json["stop"].text, "watchpoint");
    const JsonValue& watch = json["watchpoint"];
    EXPECT_EQ(watch["watch"].text, "internal:30:r");
    EXPECT_EQ(watch["pc"].number(), 6);
    EXPECT_EQ(watch["space"].text, "internal");
    EXPECT_EQ(watch["address"].number(), 0x30);
    EXPECT_EQ(watch["access"].text, "read");
    EXPECT_EQ(watch["value"].number(), 5);
    // Without a watchpoint stop the report has no such field.
    const std::vector<std::string> keys = runJson({"--batch", file, "--watch", "internal:31"}).keys();
    EXPECT_EQ(std::find(keys.begin(), keys.end(), "watchpoint"), keys.end());
}

// MOV A,#41h; ADD A,#C0h (CY and P set); PUSH ACC; SJMP to itself.
const std::initializer_list<uint8_t> traceProgram = {0x74, 0x41, 0x24, 0xC0, 0xC0, 0xE0, 0x80, 0xFE};

// Address, bytes, the instruction padded to 24 and the breakpoint mark, as in
// the code window; then A, PSW and SP after the instruction.
constexpr std::string_view traceLines[] = {
    "0000 74 41      MOV   A,#41             * A=41 PSW=00 SP=07\n",
    "0002 24 C0      ADD   A,#C0               A=01 PSW=81 SP=07\n",
    "0004 C0 E0      PUSH  A                   A=01 PSW=81 SP=08\n",
    "0006 80 FE      SJMP  0006                A=01 PSW=81 SP=08\n",
};

TEST_F(BatchTest, TraceShowsEveryInstructionAsTheCodeWindowDoes) {
    // The breakpoint at 0000 is never reached again; it only marks the line.
    const std::string file = program(traceProgram);
    const BatchRun result = run({"--batch", file, "--trace", "--break", "0"});
    EXPECT_EQ(result.status, batchStopped);
    std::string expected = file + ": 8 bytes loaded\n";
    for (std::string_view line : traceLines) expected += line;
    expected += "Stopped at 0006 after 4 instructions (self-loop)\n";
    EXPECT_EQ(result.err.substr(0, expected.size()), expected);
}

TEST_F(BatchTest, TraceLastKeepsTheLastLinesForTheStop) {
    const std::string file = program(traceProgram);
    for (const bool json : {false, true}) {
        std::vector<std::string> args{"--batch", file, "--trace-last", "2", "--break", "0"};
        if (json) args.push_back("--json");
        const BatchRun result = run(args);
        EXPECT_EQ(result.status, batchStopped);
        const std::string expected = file + ": 8 bytes loaded\n" + std::string(traceLines[2]) +
                                     std::string(traceLines[3]) + (json ? "" : "Stopped at 0006 ");
        EXPECT_EQ(result.err.substr(0, expected.size()), expected);
        if (json) {
            EXPECT_EQ(result.err.size(), expected.size()) << "the report is on standard output";
        }
    }
}

TEST_F(BatchTest, SelfLoopAwayFromAddressZero) {
    // AJMP 0100 at 0100 is 21 00; the program starts there.
    const JsonValue json = runJson({"--batch", program({0x00, 0x21, 0x00}, 0x00FF)});
    EXPECT_EQ(json["stop"].text, "self-loop");
    EXPECT_EQ(json["pc"].number(), 0x0100);
    EXPECT_EQ(json["instructions"].number(), 2);
}

TEST_F(BatchTest, JsonCarriesTheWholeMachine) {
    const std::string file = program({
        0x75, 0x98, 0x50,  // MOV SCON,#50h
        0x75, 0x99, 0x41,  // MOV SBUF,#41h (transmitted, not stored)
        0x90, 0xAB, 0xCD,  // MOV DPTR,#ABCDh
        0x75, 0xF0, 0x22,  // MOV B,#22h
        0x75, 0x81, 0x40,  // MOV SP,#40h
        0x75, 0x90, 0x12,  // MOV P1,#12h
        0x78, 0x33,        // MOV R0,#33h
        0x74, 0x07,        // MOV A,#07h: odd parity
        0xD3,              // SETB C
        0xA5,
    });
    const JsonValue json = runJson({"--batch", file});
    // The serial field comes first: it is written as the program runs.
    EXPECT_EQ(json.keys(), (std::vector<std::string>{"serial", "stop", "instructions", "pc", "a", "b", "psw",
                                                     "sp", "dptr", "iram", "sfr", "host_seconds", "dumps"}));
    EXPECT_EQ(json["stop"].text, "undefined-opcode");
    EXPECT_EQ(json["instructions"].number(), 9);
    EXPECT_EQ(json["pc"].number(), 23);
    EXPECT_EQ(json["a"].number(), 0x07);
    EXPECT_EQ(json["b"].number(), 0x22);
    EXPECT_EQ(json["psw"].number(), 0x81);  // CY and P composed
    EXPECT_EQ(json["sp"].number(), 0x40);
    EXPECT_EQ(json["dptr"].number(), 0xABCD);
    EXPECT_EQ(json["serial"].text, "41");
    EXPECT_EQ(json["dumps"].kind, JsonValue::Kind::Object);
    EXPECT_TRUE(json["dumps"].members.empty());
    EXPECT_EQ(json["host_seconds"].kind, JsonValue::Kind::Number);
    EXPECT_GE(std::stod(json["host_seconds"].text), 0.0);

    const std::string& iram = json["iram"].text;
    ASSERT_EQ(iram.size(), 512u);
    EXPECT_EQ(byteAt(iram, 0x00), "33");
    EXPECT_EQ(iram.substr(2), std::string(510, '0'));

    const std::string& sfrHex = json["sfr"].text;
    ASSERT_EQ(sfrHex.size(), 256u);
    const auto sfrAt = [&](int address) { return byteAt(sfrHex, address - 0x80); };
    EXPECT_EQ(sfrAt(0x80), "FF");  // P0 as reset
    EXPECT_EQ(sfrAt(0x81), "40");
    EXPECT_EQ(sfrAt(0x82), "CD");
    EXPECT_EQ(sfrAt(0x83), "AB");
    EXPECT_EQ(sfrAt(0x90), "12");
    EXPECT_EQ(sfrAt(0x98), "50");  // stored SCON: not read, so TI not set
    EXPECT_EQ(sfrAt(0x99), "00");
    EXPECT_EQ(sfrAt(0xA0), "FF");
    EXPECT_EQ(sfrAt(0xB0), "FF");
    EXPECT_EQ(sfrAt(0xD0), "81");
    EXPECT_EQ(sfrAt(0xE0), "07");
    EXPECT_EQ(sfrAt(0xF0), "22");
    EXPECT_EQ(sfrAt(0xFF), "00");
}

TEST_F(BatchTest, SerialOutputByteForByte) {
    const std::string file = program({
        0x75, 0x99, 0x41,  // MOV SBUF,#'A'
        0x75, 0x99, 0x00,
        0x75, 0x99, 0x1B,
        0x75, 0x99, 0x0D,
        0x75, 0x99, 0x0A,
        0x75, 0x99, 0xFF,
        0xA5,
    });
    const BatchRun raw = run({"--batch", file});
    EXPECT_EQ(raw.status, batchStopped);
    EXPECT_EQ(raw.out, std::string("A\0\x1B\r\n\xFF", 6));
    // Past the load line, whose scratch path may hold an A of its own.
    const std::size_t afterLoad = raw.err.find('\n');
    EXPECT_EQ(raw.err.find('A', afterLoad), raw.err.find("A=")) << "no serial output on standard error";

    const JsonValue json = runJson({"--batch", file});
    EXPECT_EQ(json["serial"].text, "41001B0D0AFF");
}

TEST_F(BatchTest, LongSerialOutputArrivesWhole) {
    // DJNZ R2 around MOV SBUF,A / INC A, 256 x 256 times: 65536 bytes, more than one block.
    const std::string file = program({
        0xF5, 0x99,        // 0000 MOV SBUF,A
        0x04,              // 0002 INC A
        0xDA, 0xFB,        // 0003 DJNZ R2,0000
        0xDB, 0xF9,        // 0005 DJNZ R3,0000
        0xA5,              // 0007
    });
    const BatchRun result = run({"--batch", file});
    ASSERT_EQ(result.out.size(), 65536u);
    for (std::size_t i = 0; i < result.out.size(); ++i)
        ASSERT_EQ(static_cast<uint8_t>(result.out[i]), static_cast<uint8_t>(i)) << i;
}

// Waits for RI, takes SBUF, clears RI and sends the byte back.
const std::initializer_list<uint8_t> echoProgram = {
    0x30, 0x98, 0xFD,  // 0000 JNB RI,0000
    0xE5, 0x99,        // 0003 MOV A,SBUF
    0xC2, 0x98,        // 0005 CLR RI
    0xF5, 0x99,        // 0007 MOV SBUF,A
    0x80, 0xF5,        // 0009 SJMP 0000
};

TEST_F(BatchTest, StandardInputReachesTheReceiver) {
    const std::string input("hello\0\x1B\xFF world\n", 14);
    const BatchRun result = run({"--batch", program(echoProgram), "--max", "2000"}, input);
    EXPECT_EQ(result.status, batchStopped);
    EXPECT_EQ(result.out, input);
}

TEST_F(BatchTest, ProgramWaitingForInputThatHasEndedStops) {
    // The limit only keeps a run that never stops from holding up the test.
    for (const char* input : {"abc", ""}) {
        const BatchRun result = run({"--batch", program(echoProgram), "--max", "10000000"}, input);
        EXPECT_EQ(result.status, batchStopped);
        EXPECT_EQ(result.out, input);
        EXPECT_NE(result.err.find("Stopped at 0000 after "), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(" (input-ended)\n"), std::string::npos) << result.err;
    }
}

// A wait loop that goes round several states between its looks at RI (R0
// counting 1, 2, 3, 0) repeats only every fourth look: it waits for ever all
// the same.
TEST_F(BatchTest, AWaitLoopOfSeveralStatesIsFoundWaitingToo) {
    const std::initializer_list<uint8_t> cyclingWait = {
        0x08,              // 0000 INC R0
        0xE8,              // 0001 MOV A,R0
        0x54, 0x03,        // 0002 ANL A,#3
        0xF8,              // 0004 MOV R0,A
        0x30, 0x98, 0xF8,  // 0005 JNB RI,0000
        0xA5,
    };
    const BatchRun result = run({"--batch", program(cyclingWait), "--max", "10000000"}, "");
    EXPECT_EQ(result.status, batchStopped);
    EXPECT_NE(result.err.find(" (input-ended)\n"), std::string::npos) << result.err;
}

// After the input has ended these look for it on every round but go on working
// and end on their own: none of them may be stopped for the input.
TEST_F(BatchTest, ProgramThatPollsAndGoesOnWorkingIsNotStopped) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* out;
    };
    const Case cases[] = {
        {"counts down in a register",
         {
             0x7F, 0x00,        // 0000 MOV R7,#0
             0x20, 0x98, 0x06,  // 0002 JB RI,000B
             0xDF, 0xFB,        // 0005 DJNZ R7,0002
             0x75, 0x99, 0x2E,  // 0007 MOV SBUF,#'.'
             0xA5,              // 000A
             0xA5,              // 000B
         },
         "."},
        {"counts in external memory only",
         {
             0x90, 0x01, 0x00,  // 0000 MOV DPTR,#0100h
             0xE0,              // 0003 MOVX A,[DPTR]
             0x04,              // 0004 INC A
             0xF0,              // 0005 MOVX [DPTR],A
             0x60, 0x05,        // 0006 JZ 000D
             0xE4,              // 0008 CLR A
             0x30, 0x98, 0xF7,  // 0009 JNB RI,0003
             0xA5,              // 000C
             0x75, 0x99, 0x21,  // 000D MOV SBUF,#'!'
             0xA5,              // 0010
         },
         "!"},
        {"prints while it waits",
         {
             0x7F, 0x03,        // 0000 MOV R7,#3
             0x75, 0x99, 0x3F,  // 0002 MOV SBUF,#'?'
             0x20, 0x98, 0x03,  // 0005 JB RI,000B
             0xDF, 0xF8,        // 0008 DJNZ R7,0002
             0xA5,              // 000A
             0xA5,              // 000B
         },
         "???"},
    };
    for (const Case& c : cases) {
        const std::string file = writeFile("prog.hex", test::intelHex(0x0000, std::span<const uint8_t>(c.bytes)));
        const BatchRun result = run({"--batch", file, "--max", "10000000"});
        EXPECT_EQ(result.out, c.out) << c.name;
        EXPECT_NE(result.err.find("(undefined-opcode)"), std::string::npos) << c.name << ": " << result.err;
    }
}

TEST_F(BatchTest, InputNotYetWrittenDoesNotStopTheProgram) {
    // The pipe stays open and empty: the program polls RI and never blocks.
    const BatchRun result = run({"--batch", program(echoProgram), "--max", "500"}, "", true);
    EXPECT_EQ(result.status, batchStopped);
    EXPECT_EQ(result.out, "");
}

TEST_F(BatchTest, InputWaitsWhileRiIsSet) {
    // Reads SCON twice without clearing RI: the second byte must not replace the first.
    const std::string file = program({
        0x30, 0x98, 0xFD,  // 0000 JNB RI,0000
        0xE5, 0x98,        // 0003 MOV A,SCON
        0xE5, 0x98,        // 0005 MOV A,SCON
        0xE5, 0x99,        // 0007 MOV A,SBUF
        0xA5,
    });
    const JsonValue json = runJson({"--batch", file}, "xy");
    EXPECT_EQ(json["a"].number(), 'x');
    EXPECT_EQ(byteAt(json["sfr"].text, 0x98 - 0x80), "03");
}

TEST_F(BatchTest, DumpsOfEverySpaceReachTheirEnds) {
    std::string image = test::intelHex(0x0000, {
                                   0x75, 0x30, 0x5A,  // MOV 30h,#5Ah
                                   0x78, 0xFF,        // MOV R0,#FFh
                                   0x76, 0xAB,        // MOV [R0],#ABh
                                   0x90, 0xFF, 0xFE,  // MOV DPTR,#FFFEh
                                   0x74, 0x77,        // MOV A,#77h
                                   0xF0,              // MOVX [DPTR],A
                                   0xA3,              // INC DPTR
                                   0x74, 0x66,        // MOV A,#66h
                                   0xF0,              // MOVX [DPTR],A
                                   0xA5,
                               });
    image.resize(image.size() - test::intelEnd.size());
    const std::string file = writeFile("prog.hex", image + test::intelRecord(0xFFFF, {0xC3}) + test::intelEnd);
    const JsonValue json = runJson({"--batch", file, "--dump", "internal:2F:3", "--dump", "internal:FE:2",
                                    "--dump", "data:FFFE:2", "--dump", "program:0xFFFF:1", "--dump", "data:0:0",
                                    "--dump", "data:0:10000", "--dump", "internal:FE:2"});
    const JsonValue& dumps = json["dumps"];
    EXPECT_EQ(dumps.keys(), (std::vector<std::string>{"internal:2F:3", "internal:FE:2", "data:FFFE:2",
                                                      "program:0xFFFF:1", "data:0:0", "data:0:10000"}));
    EXPECT_EQ(dumps["internal:2F:3"].text, "005A00");
    EXPECT_EQ(dumps["internal:FE:2"].text, "00AB");
    EXPECT_EQ(dumps["data:FFFE:2"].text, "7766");
    EXPECT_EQ(dumps["program:0xFFFF:1"].text, "C3");
    EXPECT_EQ(dumps["data:0:0"].text, "");
    const std::string& whole = dumps["data:0:10000"].text;
    ASSERT_EQ(whole.size(), 0x20000u);
    EXPECT_EQ(whole.substr(whole.size() - 4), "7766");
}

// Without --json the dumps follow the stop report on standard error, as a
// hex dump: the dump as asked, then lines of 16 bytes after their address.
TEST_F(BatchTest, DumpsAppearInTheTextReport) {
    const std::string file = program({
        0x75, 0x30, 0x5A,  // MOV 30h,#5Ah
        0x90, 0xFF, 0xFF,  // MOV DPTR,#FFFFh
        0x74, 0x77,        // MOV A,#77h
        0xF0,              // MOVX [DPTR],A
        0xA5,
    });
    const BatchRun result = run({"--batch", file, "--dump", "internal:2F:3", "--dump", "data:FFFF:1", "--dump",
                                 "program:0:11", "--dump", "internal:2F:3", "--dump", "data:0:0"});
    EXPECT_EQ(result.status, 0);
    const std::size_t dumps = result.err.find("Dump ");
    ASSERT_NE(dumps, std::string::npos) << result.err;
    EXPECT_NE(result.err.find(" R7=00\nDump "), std::string::npos) << "right after the registers: " << result.err;
    EXPECT_EQ(result.err.substr(dumps),
              "Dump internal:2F:3\n"
              "2F  00 5A 00\n"
              "Dump data:FFFF:1\n"
              "FFFF  77\n"
              "Dump program:0:11\n"
              "0000  75 30 5A 90 FF FF 74 77 F0 A5 00 00 00 00 00 00\n"
              "0010  00\n"
              "Dump data:0:0\n");
}

TEST_F(BatchTest, OverlaySharesProgramAndData) {
    const std::initializer_list<uint8_t> bytes = {
        0x90, 0x12, 0x34,  // MOV DPTR,#1234h
        0x74, 0x77,        // MOV A,#77h
        0xF0,              // MOVX [DPTR],A
        0xA5,
    };
    const JsonValue separate = runJson({"--batch", program(bytes), "--dump", "program:1234:1"});
    EXPECT_EQ(separate["dumps"]["program:1234:1"].text, "00");
    const JsonValue shared = runJson({"--batch", "/O", program(bytes), "--dump", "program:1234:1"});
    EXPECT_EQ(shared["dumps"]["program:1234:1"].text, "77");
}

TEST_F(BatchTest, ProgramStartsAtItsFirstRecord) {
    const JsonValue json = runJson({"--batch", program({0x00, 0xA5}, 0x0800)});
    EXPECT_EQ(json["pc"].number(), 0x0801);
    EXPECT_EQ(json["instructions"].number(), 1);
}

TEST_F(BatchTest, FilesThatDoNotLoadExitWithOne) {
    struct Case {
        const char* name;
        std::string text;  // empty: no file at all
        const char* message;
    };
    const Case cases[] = {
        {"missing", "", "Unable to access (No such file or directory)"},
        {"invalid", test::intelRecord(0, {0x00}) + "junk\n", "Invalid record format (line 2)"},
        {"checksum", test::intelRecord(0, {0x00}, 0x00, 1), "Bad checksum (line 1)"},
    };
    for (const Case& c : cases) {
        const std::string file = c.text.empty() ? (directory / "absent.hex").string()
                                                : writeFile(std::string(c.name) + ".hex", c.text);
        for (bool json : {false, true}) {
            std::vector<std::string> args{"--batch", file};
            if (json) args.push_back("--json");
            const BatchRun result = run(args);
            EXPECT_EQ(result.status, batchLoadFailed) << c.name;
            EXPECT_EQ(result.out, "") << c.name;
            EXPECT_EQ(result.err, file + ": " + c.message + "\n") << c.name;
        }
    }
}

TEST_F(BatchTest, BadArgumentsExitWithTwoAndAUsageLine) {
    const std::vector<std::string_view> args{"--batch", "--max", "0", "prog.hex"};
    ::testing::internal::CaptureStderr();
    const int status = runBatch(args);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, batchBadUsage);
    EXPECT_NE(err.find("usage: tarno --batch FILE"), std::string::npos) << err;
}

// The program as scripts call it.
class BatchBinaryTest : public BatchTest {
protected:
    void SetUp() override {
        BatchTest::SetUp();
        if (!std::filesystem::exists(TARNO_BINARY)) GTEST_SKIP() << "no tarno binary at " TARNO_BINARY;
    }
    // Exit status and standard output of the command, standard input from the text.
    std::pair<int, std::string> shell(const std::string& arguments, const std::string& input = "",
                                      const std::string& binary = TARNO_BINARY) {
        const std::string inputFile = writeFile("input.txt", input);
        const std::string command = binary + " " + arguments + " <" + inputFile +
                                    " 2>" + (directory / "stderr.txt").string();
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
        std::string out;
        char block[4096];
        std::size_t got;
        while ((got = std::fread(block, 1, sizeof block, pipe.get())) > 0) out.append(block, got);
        const int status = ::pclose(pipe.release());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
    }
};

TEST_F(BatchBinaryTest, EchoesStandardInputAndReportsJson) {
    const auto [status, out] = shell("--batch " + program(echoProgram) + " --max 300 --json", "ok");
    EXPECT_EQ(status, 0);
    const JsonValue json = JsonReader(std::string_view(out).substr(0, out.size() - 1)).document();
    EXPECT_EQ(json["serial"].text, "6F6B");
    EXPECT_EQ(json["stop"].text, "input-ended");
}

// Someone typing at the program must see its prompt before typing: output
// waiting when the program looks for input that has not come is sent at once.
TEST_F(BatchBinaryTest, PromptReachesTheReaderBeforeInputIsGiven) {
    const std::string file = program({
        0x75, 0x99, 0x3F,  // 0000 MOV SBUF,#3F
        0x30, 0x98, 0xFD,  // 0003 JNB RI,0003
        0xE5, 0x99,        // 0006 MOV A,SBUF
        0xF5, 0x99,        // 0008 MOV SBUF,A
        0xA5,              // 000A
    });
    int toTarno[2], fromTarno[2];
    ASSERT_EQ(::pipe(toTarno), 0);
    ASSERT_EQ(::pipe(fromTarno), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(toTarno[0], STDIN_FILENO);
        ::dup2(fromTarno[1], STDOUT_FILENO);
        ::close(toTarno[1]);
        ::close(fromTarno[0]);
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, STDERR_FILENO);
        ::execl(TARNO_BINARY, TARNO_BINARY, "--batch", file.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(toTarno[0]);
    ::close(fromTarno[1]);
    // The prompt must come while our end of the input pipe is still open and empty.
    pollfd ready{fromTarno[0], POLLIN, 0};
    const bool prompted = ::poll(&ready, 1, static_cast<int>(std::chrono::milliseconds(test::patience).count())) == 1;
    char first = 0;
    if (prompted) {
        EXPECT_EQ(::read(fromTarno[0], &first, 1), 1);
    }
    EXPECT_TRUE(prompted) << "no prompt before the input";
    EXPECT_EQ(first, '?');
    EXPECT_EQ(::write(toTarno[1], "k", 1), 1);
    ::close(toTarno[1]);
    std::string rest;
    char block[64];
    for (ssize_t got; (got = ::read(fromTarno[0], block, sizeof block)) > 0;) rest.append(block, static_cast<std::size_t>(got));
    ::close(fromTarno[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(rest, "k");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(BatchBinaryTest, ExitStatuses) {
    EXPECT_EQ(shell("--batch " + program({0xA5})).first, 0);
    EXPECT_EQ(shell("--batch " + (directory / "absent.hex").string()).first, 1);
    EXPECT_EQ(shell("--batch /proc/self/mem").first, 1);  // a read error
    EXPECT_EQ(shell("--batch").first, 2);
    EXPECT_EQ(shell("--batch x.hex --dump code:0:1").first, 2);
    EXPECT_EQ(shell("--batch x.hex --dump internal:1FF:2").first, 2);
}

// The run loop's tables once took more stack than a small limit leaves (900 KB),
// and then the machine and the output blocks on the caller's stack (128 KB).
TEST_F(BatchBinaryTest, FullSpeedRunsUnderASmallStackLimit) {
    const std::string file = program({0x04, 0x80, 0xFD});  // INC A; SJMP back
    struct Case {
        const char* stackKilobytes;
        const char* mode;
        bool reportOnOutput;
        const char* report;
    };
    for (const auto& [stackKilobytes, mode, reportOnOutput, report] :
         {Case{"900", "", false, "after 300000 instructions (count)\n"},
          Case{"900", " --json", true, "\"stop\":\"count\""},
          Case{"128", "", false, "after 300000 instructions (count)\n"},
          Case{"128", " --json", true, "\"stop\":\"count\""}}) {
        const std::string command = "ulimit -s " + std::string(stackKilobytes) + " && exec " +
                                    std::string(TARNO_BINARY) + " --batch " + file + " --max 300000" + mode;
        const auto [status, out] = shell("-c '" + command + "'", "", "/bin/sh");
        EXPECT_EQ(status, 0) << stackKilobytes << mode;
        const std::string err = readFile((directory / "stderr.txt").string());
        EXPECT_NE((reportOnOutput ? out : err).find(report), std::string::npos)
            << stackKilobytes << mode << ": " << out << err;
    }
}

// The binary in a child process, its output and its reports on pipes read as
// they come, so that a test can act while it runs.
class RunningTarno {
public:
    struct Options {
        bool inputOpen = false;   // standard input a pipe kept open; otherwise /dev/null
        bool ignorePipe = false;  // SIGPIPE ignored, as some shells and services leave it
    };
    struct Finished {
        int status = -1;  // exit status, -1 when it ended by a signal or had to be killed
        int signal = 0;   // the signal that ended it
        std::string out;
        std::string err;
        long maxResidentKilobytes = 0;
    };

    RunningTarno(const std::vector<std::string>& args, Options options) {
        int in[2], out[2], err[2];
        EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
        std::vector<char*> argv{const_cast<char*>(TARNO_BINARY)};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            const int devNull = ::open("/dev/null", O_RDONLY);
            ::dup2(options.inputOpen ? in[0] : devNull, STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            ::dup2(err[1], STDERR_FILENO);
            if (options.ignorePipe) ::signal(SIGPIPE, SIG_IGN);
            ::execv(TARNO_BINARY, argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        input_ = in[1];
        out_ = out[0];
        err_ = err[0];
    }
    ~RunningTarno() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        for (int fd : {input_, out_, err_})
            if (fd >= 0) ::close(fd);
    }

    // Reads until standard error (or output) holds the text; false when it has
    // not come after a generous while or the stream ended first.
    bool waitForErr(std::string_view text) { return waitFor(err_, finished_.err, text); }
    bool waitForOut(std::string_view text) { return waitFor(out_, finished_.out, text); }
    void signal(int sig) const { ::kill(pid_, sig); }
    // Stops reading standard output, as a reader like head -c1 does.
    void closeOutput() {
        ::close(out_);
        out_ = -1;
    }

    // Everything it writes until it ends; killed if it has not ended in time.
    Finished finish() {
        const auto deadline = std::chrono::steady_clock::now() + test::patience;
        while ((out_ >= 0 || err_ >= 0) && std::chrono::steady_clock::now() < deadline) {
            std::vector<pollfd> fds;
            for (int fd : {out_, err_})
                if (fd >= 0) fds.push_back({fd, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), 1000) <= 0) continue;
            for (const pollfd& p : fds)
                if (p.revents != 0) readSome(p.fd == out_ ? out_ : err_, p.fd == out_ ? finished_.out : finished_.err);
        }
        int status = 0;
        rusage usage{};
        while (::wait4(pid_, &status, WNOHANG, &usage) == 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                ADD_FAILURE() << "tarno did not end";
                ::kill(pid_, SIGKILL);
                ::wait4(pid_, &status, 0, &usage);
                pid_ = -1;
                return finished_;
            }
            ::usleep(10'000);
        }
        pid_ = -1;
        if (WIFEXITED(status)) finished_.status = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) finished_.signal = WTERMSIG(status);
        finished_.maxResidentKilobytes = usage.ru_maxrss;
        return finished_;
    }

private:
    bool waitFor(int& fd, std::string& text, std::string_view wanted) {
        const auto deadline = std::chrono::steady_clock::now() + test::patience;
        while (text.find(wanted) == std::string::npos) {
            if (fd < 0 || std::chrono::steady_clock::now() >= deadline) return false;
            pollfd ready{fd, POLLIN, 0};
            if (::poll(&ready, 1, 100) == 1) readSome(fd, text);
        }
        return true;
    }
    void readSome(int& fd, std::string& text) {
        char block[65536];
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got > 0) {
            text.append(block, static_cast<std::size_t>(got));
        } else {
            ::close(fd);
            fd = -1;
        }
    }

    pid_t pid_ = -1;
    int input_ = -1, out_ = -1, err_ = -1;
    Finished finished_;
};

// Prints "hello" and then works on without an end.
const std::initializer_list<uint8_t> helloSpinProgram = {
    0x75, 0x99, 'h', 0x75, 0x99, 'e', 0x75, 0x99, 'l', 0x75, 0x99, 'l', 0x75, 0x99, 'o',
    0x04,        // 000F INC A
    0x80, 0xFD,  // 0010 SJMP 000F
};

struct SignalCase {
    int signal;
    bool json;
};

std::string signalName(int sig) {
    if (sig == SIGRTMIN) return "RTMIN";
    if (sig == SIGRTMAX) return "RTMAX";
    return sigabbrev_np(sig);
}

void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << "SIG" << signalName(c.signal) << (c.json ? " with the JSON report" : " with the text report");
}

class BatchSignalTest : public BatchBinaryTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(BatchSignalTest, EndsTheRunAndWritesItsOutputAndReport) {
    const auto [sig, json] = GetParam();
    std::vector<std::string> args{"--batch", program(helloSpinProgram)};
    if (json) args.push_back("--json");
    RunningTarno tarno(args, {});
    // Once the load is reported the run is under way; once the output has
    // come, the program is past its writes whatever the machine's load.
    ASSERT_TRUE(tarno.waitForErr("bytes loaded\n"));
    ASSERT_TRUE(tarno.waitForOut(json ? "68656C6C6F" : "hello"));
    tarno.signal(sig);
    const RunningTarno::Finished done = tarno.finish();
    EXPECT_EQ(done.signal, 0) << "ended by the signal itself";
    EXPECT_EQ(done.status, 128 + sig);
    if (json) {
        ASSERT_TRUE(done.out.ends_with("\n")) << done.out;
        const JsonValue report = JsonReader(std::string_view(done.out).substr(0, done.out.size() - 1)).document();
        EXPECT_EQ(report["serial"].text, "68656C6C6F");
        EXPECT_EQ(report["stop"].text, "interrupted");
    } else {
        EXPECT_EQ(done.out, "hello");
        EXPECT_NE(done.err.find(" instructions (interrupted)\n"), std::string::npos) << done.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, BatchSignalTest,
                         ::testing::Values(SignalCase{SIGINT, false}, SignalCase{SIGTERM, false},
                                           SignalCase{SIGHUP, false}, SignalCase{SIGINT, true},
                                           SignalCase{SIGQUIT, false}, SignalCase{SIGUSR1, false},
                                           SignalCase{SIGUSR2, true}, SignalCase{SIGPIPE, false},
                                           SignalCase{SIGPIPE, true}, SignalCase{SIGALRM, false},
                                           SignalCase{SIGALRM, true}, SignalCase{SIGVTALRM, false},
                                           SignalCase{SIGPROF, true}, SignalCase{SIGXCPU, false},
                                           SignalCase{SIGXFSZ, false}, SignalCase{SIGIO, false},
                                           SignalCase{SIGPWR, false}, SignalCase{SIGRTMIN, false},
                                           SignalCase{SIGRTMAX, true}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) {
                             std::string name = signalName(info.param.signal);
                             return name + (info.param.json ? "_json" : "_text");
                         });

TEST_F(BatchBinaryTest, OutputIsWrittenWhileTheRunGoesOn) {
    RunningTarno tarno({"--batch", program(helloSpinProgram)}, {});
    EXPECT_TRUE(tarno.waitForOut("hello")) << "the output waits for the end of the run";
    tarno.signal(SIGTERM);
    EXPECT_EQ(tarno.finish().status, 128 + SIGTERM);
}

TEST_F(BatchBinaryTest, OutputThatCannotBeWrittenEndsWithStatusOne) {
    const std::string file = program({0x75, 0x99, 'h', 0x75, 0x99, 'i', 0xA5});
    for (const char* mode : {"", " --json"}) {
        const std::string errPath = (directory / "stderr.txt").string();
        const int status = std::system((std::string(TARNO_BINARY) + " --batch " + file + mode + " >/dev/full 2>" +
                                        errPath + " </dev/null").c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << mode << ": " << status;
        std::ifstream err(errPath);
        const std::string text(std::istreambuf_iterator<char>(err), {});
        EXPECT_NE(text.find("tarno: cannot write the program's output: No space left on device\n"),
                  std::string::npos)
            << mode << ": " << text;
    }
    // The stop report itself.
    const int status = std::system(
        (std::string(TARNO_BINARY) + " --batch " + file + " >/dev/null 2>/dev/full </dev/null").c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
}

TEST_F(BatchBinaryTest, ReaderThatGoesAwayEndsTheRunQuietly) {
    // MOV SBUF,A; INC A; SJMP back: output without end.
    RunningTarno tarno({"--batch", program({0xF5, 0x99, 0x04, 0x80, 0xFB})}, {.ignorePipe = true});
    ASSERT_TRUE(tarno.waitForOut(std::string(1, '\0')));
    tarno.closeOutput();
    const RunningTarno::Finished done = tarno.finish();
    EXPECT_EQ(done.status, 1);
    EXPECT_EQ(done.err.find("tarno:"), std::string::npos) << done.err;
}

// As any program in a pipeline whose reader went away (yes | head): the
// status of SIGPIPE, and the stop report, which still has somewhere to go.
TEST_F(BatchBinaryTest, ReaderThatGoesAwayEndsTheRunAsSigpipeDoes) {
    for (const bool json : {false, true}) {
        std::vector<std::string> args{"--batch", program({0xF5, 0x99, 0x04, 0x80, 0xFB})};
        if (json) args.push_back("--json");
        RunningTarno tarno(args, {});
        ASSERT_TRUE(tarno.waitForOut(json ? "{\"serial\":\"00" : std::string(1, '\0')));
        tarno.closeOutput();
        const RunningTarno::Finished done = tarno.finish();
        EXPECT_EQ(done.signal, 0) << "ended by the signal itself";
        EXPECT_EQ(done.status, 128 + SIGPIPE);
        EXPECT_EQ(done.err.find("tarno:"), std::string::npos) << done.err;
        EXPECT_EQ(done.err.find(" instructions (interrupted)\n") != std::string::npos, !json) << done.err;
    }
}

TEST_F(BatchBinaryTest, JsonMemoryStaysBoundedWhateverTheProgramWrites) {
    // What the binary takes for a program that writes next to nothing.
    RunningTarno small({"--batch", program({0x75, 0x99, 0x41, 0xA5}), "--json"}, {});
    const long baseline = small.finish().maxResidentKilobytes;

    // 8 MiB through SBUF: R2 and R3 round 256 times each, R4 128 times.
    const std::string file = program({
        0x7C, 0x80,  // 0000 MOV R4,#80h
        0xF5, 0x99,  // 0002 MOV SBUF,A
        0x04,        // 0004 INC A
        0xDA, 0xFB,  // 0005 DJNZ R2,0002
        0xDB, 0xF9,  // 0007 DJNZ R3,0002
        0xDC, 0xF7,  // 0009 DJNZ R4,0002
        0xA5,        // 000B
    });
    RunningTarno tarno({"--batch", file, "--json"}, {});
    const RunningTarno::Finished done = tarno.finish();
    EXPECT_EQ(done.status, 0) << done.err;
    constexpr std::size_t bytes = 8 << 20;
    ASSERT_GT(done.out.size(), 2 * bytes);
    EXPECT_TRUE(done.out.starts_with("{\"serial\":\"000102")) << done.out.substr(0, 40);
    EXPECT_EQ(done.out.substr(11 + 2 * bytes - 4, 12), "FEFF\",\"stop\"");
    // Holding the output, let alone its digits, would take more than half of it.
    EXPECT_LT(done.maxResidentKilobytes - baseline, static_cast<long>(bytes / 2 / 1024))
        << "kilobytes more than for a small run of " << baseline;
}

}  // namespace
}  // namespace tarno

namespace tarno {
namespace {

// A program with its symbols beside it: main calls bump, which counts in ticks.
class BatchSymbolsTest : public BatchTest {
protected:
    void SetUp() override {
        file = program({0x12, 0x00, 0x10, 0x80, 0xFE, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x05, 0x08, 0x22});
        writeFile("prog.cdb",
                  "M:p\nF:G$main$0_0$0({2}DF,SV:S),C,0,0,0,0,0\nF:G$bump$0_0$0({2}DF,SV:S),C,0,0,0,0,0\n"
                  "S:G$ticks$0_0$0({1}SC:U),E,0,0\nL:G$ticks$0_0$0:8\nL:G$main$0$0:0\nL:C$p.c$3$1_0$1:0\n"
                  "L:XG$main$0$0:4\nL:G$bump$0$0:10\nL:C$p.c$8$1_0$2:10\nL:C$p.c$9$1_0$2:12\nL:XG$bump$0$0:12\n");
    }
    std::string file;
};

TEST_F(BatchSymbolsTest, BreakByNameAndTheStopsFunctionAndLineInTheReport) {
    const JsonValue json = runJson({"--batch", file, "--break", "bump"});
    EXPECT_EQ(json["stop"].text, "breakpoint");
    EXPECT_EQ(json["pc"].text, "16");
    EXPECT_EQ(json["function"].text, "bump");
    EXPECT_EQ(json["c_line"].text, "p.c:8");
    const BatchRun text = run({"--batch", file, "--break", "p.c:9", "--trace"});
    EXPECT_EQ(text.status, batchStopped) << text.err;
    EXPECT_NE(text.err.find("Symbols from prog.cdb: 2 functions, 0 labels, 3 C lines\n"), std::string::npos) << text.err;
    EXPECT_NE(text.err.find("main:\n0000 12 00 10   LCALL bump "), std::string::npos) << text.err;
    EXPECT_NE(text.err.find("bump:\n0010 05 08      INC   _ticks "), std::string::npos) << text.err;
    EXPECT_NE(text.err.find("Stopped at 0012 after 2 instructions (breakpoint)"), std::string::npos) << text.err;
    EXPECT_NE(text.err.find("\nIn bump at p.c:9\n"), std::string::npos) << text.err;
}

// main calls add round a loop, and counts in ticks and in total's high byte;
// add's name reads as hexadecimal.
class BatchNamesTest : public BatchTest {
protected:
    void SetUp() override {
        file = program({
            0x75, 0x81, 0x30,  // 0000 MOV SP,#30h: the stack above the variables
            0x12, 0x00, 0x10,  // 0003 main: LCALL add
            0x05, 0x08,        // 0006 INC ticks
            0x05, 0x0A,        // 0008 INC total+1
            0x80, 0xF7,        // 000A SJMP main
            0, 0, 0, 0,
            0x22,  // 0010 add: RET
        });
        writeFile("prog.cdb",
                  "M:p\nF:G$main$0_0$0({2}DF,SV:S),C,0,0,0,0,0\nF:G$add$0_0$0({2}DF,SI:S),C,0,0,0,0,0\n"
                  "S:G$ticks$0_0$0({1}SC:U),E,0,0\nS:G$total$0_0$0({2}SI:S),E,0,0\nL:G$ticks$0_0$0:8\n"
                  "L:G$total$0_0$0:9\nL:G$main$0$0:3\nL:C$p.c$3$1_0$1:3\nL:XG$main$0$0:B\nL:G$add$0$0:10\n"
                  "L:C$p.c$9$1_0$2:10\nL:XG$add$0$0:10\n");
    }
    std::string file;
};

// add#3 once was a breakpoint at 0ADD, never reached: a run without --max went on for ever.
TEST_F(BatchNamesTest, ANameWithACountStopsAtItsNthArrival) {
    const BatchRun run3 = run({"--batch", file, "--break", "add#3", "--max", "1000"});
    EXPECT_EQ(run3.status, batchStopped) << run3.err;
    EXPECT_NE(run3.err.find("--break add#3: add is the program's name, not the number 0ADD (write 0x0ADD for that)\n"),
              std::string::npos) << run3.err;
    EXPECT_NE(run3.err.find("Stopped at 0010 after 12 instructions (breakpoint)"), std::string::npos) << run3.err;
    const BatchRun number = run({"--batch", file, "--break", "0x0add#3", "--max", "1000"});
    EXPECT_NE(number.err.find("after 1000 instructions (count)"), std::string::npos) << number.err;
}

TEST_F(BatchNamesTest, NamesAndCLinesWithConditions) {
    struct Case {
        const char* breakpoint;
        const char* stop;
    };
    const Case cases[] = {
        {"add:[08]==01", "Stopped at 0010 after 7 instructions (breakpoint)"},
        {"add : [08] == 02 # 1", "Stopped at 0010 after 12 instructions (breakpoint)"},
        {"p.c:9:[08]>00#2", "Stopped at 0010 after 12 instructions (breakpoint)"},
        {"main#3", "Stopped at 0003 after 11 instructions (breakpoint)"},
        {"p.c:3:[0A]==01", "Stopped at 0003 after 6 instructions (breakpoint)"},
    };
    for (const Case& c : cases) {
        const BatchRun result = run({"--batch", file, "--break", c.breakpoint, "--max", "1000"});
        EXPECT_EQ(result.status, batchStopped) << c.breakpoint << ": " << result.err;
        EXPECT_NE(result.err.find(c.stop), std::string::npos) << c.breakpoint << ": " << result.err;
    }
}

TEST_F(BatchNamesTest, AVariableIsWatchedInItsOwnSpaceAndSizeAndIsNoBreakpoint) {
    // total's second byte is watched as well as its first.
    for (const char* watch : {"total:w", "internal:total:w", "_total:w"}) {
        const BatchRun result = run({"--batch", file, "--watch", watch, "--max", "1000"});
        EXPECT_EQ(result.status, batchStopped) << watch << ": " << result.err;
        EXPECT_NE(result.err.find("Stopped at 000A after 5 instructions (watchpoint)"), std::string::npos)
            << watch << ": " << result.err;
        EXPECT_NE(result.err.find(": 0008 wrote 01 (was 00)"), std::string::npos) << watch << ": " << result.err;
    }
    const BatchRun second = run({"--batch", file, "--watch", "ticks:w==02", "--max", "1000"});
    EXPECT_NE(second.err.find("Watchpoint internal:08:w==02: 0006 wrote 02 (was 01)"), std::string::npos) << second.err;
    const BatchRun json = run({"--batch", file, "--watch", "total:w", "--max", "1000", "--json"});
    EXPECT_NE(json.out.find("\"watch\":\"internal:0A:w\""), std::string::npos) << json.out;

    const BatchRun wide = run({"--batch", file, "--watch", "total:w==01"});
    EXPECT_EQ(wide.status, batchFailed);
    EXPECT_NE(wide.err.find("tarno: --watch total:w==01: total is 2 bytes and a TEST compares one: watch one "
                            "byte, as internal:09:w==01"),
              std::string::npos) << wide.err;
    const BatchRun code = run({"--batch", file, "--watch", "add"});
    EXPECT_EQ(code.status, batchFailed);
    EXPECT_NE(code.err.find("add is a function"), std::string::npos) << code.err;

    const BatchRun data = run({"--batch", file, "--break", "ticks"});
    EXPECT_EQ(data.status, batchFailed);
    EXPECT_NE(data.err.find("tarno: --break ticks: ticks is a variable at internal:08, not code; --watch ticks "
                            "watches it\n"),
              std::string::npos) << data.err;
    EXPECT_EQ(data.err.find("Stopped"), std::string::npos) << "no run: " << data.err;
}

TEST_F(BatchNamesTest, NamesNeedSymbolsThatRead) {
    std::filesystem::remove(directory / "prog.cdb");
    for (const auto& [option, name] : {std::pair{"--break", "total"}, std::pair{"--watch", "total:w"}}) {
        const BatchRun result = run({"--batch", file, option, name});
        EXPECT_EQ(result.status, batchBadUsage) << option;
        EXPECT_NE(result.err.find("need the program's symbols"), std::string::npos) << result.err;
    }
    // A file that is there and does not read: the name is told, not dropped.
    writeFile("prog.cdb", "nothing of SDCC's here\n");
    for (const char* option : {"--break", "--watch"}) {
        const BatchRun result = run({"--batch", file, option, "ticks", "--max", "10"});
        EXPECT_EQ(result.status, batchFailed) << option << ": " << result.err;
        EXPECT_NE(result.err.find(std::string("tarno: ") + option + " ticks: no symbols were read"), std::string::npos)
            << result.err;
    }
}

TEST_F(BatchSymbolsTest, NamesThatCannotBeResolvedEndTheRunWithAMessage) {
    const BatchRun unknown = run({"--batch", file, "--break", "nosuch"});
    EXPECT_EQ(unknown.status, batchFailed);
    EXPECT_NE(unknown.err.find("tarno: --break nosuch: No symbol nosuch"), std::string::npos) << unknown.err;
    const BatchRun noLine = run({"--batch", file, "--break", "p.c:5"});
    EXPECT_EQ(noLine.status, batchFailed);
    EXPECT_NE(noLine.err.find("No code for p.c:5"), std::string::npos) << noLine.err;
    const std::string other = (directory / "other.cdb").string();
    const BatchRun missing = run({"--batch", file, "--symbols", other});
    EXPECT_EQ(missing.status, batchFailed);
    EXPECT_NE(missing.err.find("\n" + other + ": Unable to access (No such file or directory), symbols not loaded\n"),
              std::string::npos)
        << missing.err;
    std::filesystem::remove(directory / "prog.cdb");
    const BatchRun noSymbols = run({"--batch", file, "--break", "main"});
    EXPECT_EQ(noSymbols.status, batchBadUsage);
    EXPECT_NE(noSymbols.err.find("names and C lines need the program's symbols"), std::string::npos) << noSymbols.err;
}

}  // namespace
}  // namespace tarno

// The batch options a CI job leans on: a wall-clock limit, the program's own
// verdict as the exit status, and files for the serial port. Run through the
// real binary, since --stdin and --stdout are taken from its command line.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../io/hex_records.h"
#include "batch/batch.h"
#include "batch/batch_options.h"
#include "support/scratch_directory.h"

namespace tarno {
namespace {

struct Finished {
    int status;
    std::string out;
    std::string err;
    double seconds;
};

class BatchCiTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(TARNO_BINARY)) GTEST_SKIP() << "no tarno binary at " TARNO_BINARY;
    }

    std::string program(std::initializer_list<uint8_t> bytes) {
        return directory.write("prog.hex", test::intelHex(0x0000, bytes));
    }
    static std::string readFile(const std::filesystem::path& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    // tarno --batch with the arguments; standard input is /dev/null. A run
    // that outlives its bound is killed, so that a fault fails the test
    // instead of hanging it.
    Finished run(std::vector<std::string> args) {
        const auto outPath = directory / "stdout.txt";
        const auto errPath = directory / "stderr.txt";
        args.insert(args.begin(), {TARNO_BINARY, "--batch"});
        const auto started = std::chrono::steady_clock::now();
        const pid_t child = ::fork();
        if (child == 0) {
            const int in = ::open("/dev/null", O_RDONLY);
            const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(in, 0);
            ::dup2(out, 1);
            ::dup2(err, 2);
            ::alarm(20);
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(TARNO_BINARY, argv.data());
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(outPath), readFile(errPath),
                elapsed.count()};
    }

    const test::ScratchDirectory directory{"tarno-batch-ci"};
};

// INC A; SJMP back: never stops by itself, and is no jump to itself either.
constexpr std::initializer_list<uint8_t> endlessLoop = {0x04, 0x80, 0xFD};

TEST_F(BatchCiTest, TimeoutEndsATightLoopPromptlyWithItsOwnStopAndStatus) {
    const std::string file = program(endlessLoop);
    // The full-speed loop, the careful path of a trace, and the report in JSON.
    const std::vector<std::vector<std::string>> variants = {{}, {"--trace-last", "2"}, {"--exit-on", "data:FFFF"}};
    for (const auto& extra : variants) {
        std::vector<std::string> args{file, "--timeout", "0.2"};
        args.insert(args.end(), extra.begin(), extra.end());
        const Finished result = run(args);
        const std::string label = extra.empty() ? "fast loop" : extra.front();
        EXPECT_EQ(result.status, batchTimedOut) << label << "\n" << result.err;
        EXPECT_EQ(result.status, 124) << label;
        EXPECT_NE(result.err.find(" (timeout)\n"), std::string::npos) << label << "\n" << result.err;
        // Promptly: the loop never ends by itself, and the only other end
        // in reach is the child's alarm, whose signal stop is no timeout.
        EXPECT_GE(result.seconds, 0.2) << label;
    }
    const Finished json = run({file, "--timeout", "0.1", "--json"});
    EXPECT_EQ(json.status, 124);
    EXPECT_NE(json.out.find("\"stop\":\"timeout\""), std::string::npos) << json.out;
}

TEST_F(BatchCiTest, ARunThatEndsBeforeItsTimeoutKeepsItsOwnStop) {
    // A timer that held the end of the run until its deadline would meet
    // the child's alarm (20 s) first, which ends the process by its signal.
    const Finished result = run({program({0x00, 0x80, 0xFE}), "--timeout", "30"});
    EXPECT_EQ(result.status, 0) << "the timer held the end of the run";
    EXPECT_NE(result.err.find("(self-loop)"), std::string::npos) << result.err;
}

TEST_F(BatchCiTest, TheByteWrittenToTheExitOnAddressIsTheExitStatus) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* exitOn;
        int status;
        long instructions;
    };
    const Case cases[] = {
        // MOV DPTR,#FFFF; MOV A,#05; MOVX [DPTR],A; then an endless loop.
        {"MOVX [DPTR] fail", {0x90, 0xFF, 0xFF, 0x74, 0x05, 0xF0, 0x04, 0x80, 0xFD}, "data:FFFF", 5, 3},
        // A write of 0 over the 0 already there still counts: it is the pass.
        {"MOVX [DPTR] pass", {0x90, 0xFF, 0xFF, 0xE4, 0xF0, 0x04, 0x80, 0xFD}, "data:FFFF", 0, 3},
        // MOV P2,#12; MOV R0,#34; MOV A,#FF; MOVX [R0],A: the address is P2:R0.
        {"MOVX [R0]", {0x75, 0xA0, 0x12, 0x78, 0x34, 0x74, 0xFF, 0xF2, 0x04, 0x80, 0xFD}, "data:1234", 255, 4},
        // A write elsewhere first (FFFE) does not stop the run.
        {"other address first",
         {0x90, 0xFF, 0xFE, 0x74, 0x09, 0xF0, 0xA3, 0x74, 0x02, 0xF0, 0x04, 0x80, 0xFD}, "data:FFFF", 2, 6},
        // MOV 0FE,#07: a peripheral SFR written directly.
        {"SFR byte", {0x75, 0xFE, 0x07, 0x04, 0x80, 0xFD}, "sfr:FE", 7, 1},
        // NOP; CLR P1.0 over P1's FF: a bit write writes its whole byte.
        {"SFR bit", {0x00, 0xC2, 0x90, 0x04, 0x80, 0xFD}, "sfr:90", 0xFE, 2},
        // MOV R7,#3; MOV A,R7; MOV 0FF,A: through the accumulator.
        {"SFR from A", {0x7F, 0x03, 0xEF, 0xF5, 0xFF, 0x04, 0x80, 0xFD}, "sfr:FF", 3, 3},
    };
    for (const Case& c : cases) {
        directory.write("prog.hex", test::intelHex(0x0000, c.bytes));
        for (const bool traced : {false, true}) {
            std::vector<std::string> args{(directory / "prog.hex").string(), "--exit-on", c.exitOn, "--timeout", "5"};
            if (traced) args.insert(args.end(), {"--trace-last", "1"});
            const Finished result = run(args);
            const std::string label = std::string(c.name) + (traced ? " traced" : "");
            EXPECT_EQ(result.status, c.status) << label << "\n" << result.err;
            const std::string count = std::to_string(c.instructions) + (c.instructions == 1 ? " instruction" : " instructions");
            EXPECT_NE(result.err.find("after " + count + " (exit-on)"), std::string::npos) << label << "\n" << result.err;
        }
    }
}

TEST_F(BatchCiTest, TheVerdictOutranksTheCountReachedOnTheSameInstruction) {
    const Finished result = run({program({0x90, 0xFF, 0xFF, 0x74, 0x05, 0xF0, 0x80, 0xFE}), "--exit-on",
                                 "data:FFFF", "--max", "3", "--json"});
    EXPECT_EQ(result.status, 5) << result.err;
    EXPECT_NE(result.out.find("\"stop\":\"exit-on\""), std::string::npos) << result.out;
}

TEST_F(BatchCiTest, WithoutExitOnTheSameWriteIsJustAWrite) {
    const Finished result = run({program({0x90, 0xFF, 0xFF, 0x74, 0x05, 0xF0, 0x80, 0xFE})});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.err.find("(self-loop)"), std::string::npos) << result.err;
}

TEST_F(BatchCiTest, SerialPortOnFilesInsteadOfStandardInputAndOutput) {
    // JNB RI,$; MOV A,SBUF; CLR RI; MOV SBUF,A; SJMP to the start: an echo.
    const std::string file = program({0x30, 0x98, 0xFD, 0xE5, 0x99, 0xC2, 0x98, 0xF5, 0x99, 0x80, 0xF5});
    const std::string input = directory.write("input.txt", "hello\n");
    const std::string output = (directory / "output.txt").string();
    directory.write("output.txt", "an old file's longer contents, to be replaced\n");
    const Finished result = run({file, "--stdin", input, "--stdout", output});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(readFile(output), "hello\n");
    EXPECT_NE(result.err.find("(input-ended)"), std::string::npos) << result.err;

    // With --json the report, which carries the serial output, goes to the file.
    const Finished json = run({file, "--stdin", input, "--stdout", output, "--json"});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_TRUE(readFile(output).starts_with("{\"serial\":\"68656C6C6F0A\",")) << readFile(output);
}

TEST_F(BatchCiTest, FilesThatCannotBeOpenedAreToldAndFail) {
    const std::string file = program({0x80, 0xFE});
    const std::string missing = (directory / "no-such-folder" / "x.txt").string();
    for (const char* option : {"--stdin", "--stdout"}) {
        const Finished result = run({file, option, missing});
        EXPECT_EQ(result.status, batchFailed) << option;
        EXPECT_NE(result.err.find("cannot open " + missing + " for " + option + ": No such file or directory"),
                  std::string::npos)
            << result.err;
    }
    // A folder opens for reading, but holds no input.
    const Finished folder = run({file, "--stdin", directory.string()});
    EXPECT_EQ(folder.status, batchFailed);
    EXPECT_NE(folder.err.find("for --stdin: Is a directory"), std::string::npos) << folder.err;
}

TEST(BatchCiOptions, TimeoutInSecondsWithUpToThreeDecimals) {
    const std::pair<const char*, uint32_t> good[] = {{"2", 2000}, {"0.5", 500}, {".25", 250}, {"1.250", 1250},
                                                     {"0.001", 1}, {"1000000", 1'000'000'000}};
    for (const auto& [text, milliseconds] : good) {
        const std::vector<std::string_view> args{"p.hex", "--timeout", text};
        const BatchParse parse = parseBatchOptions(args);
        ASSERT_TRUE(parse.options) << text << ": " << parse.error;
        EXPECT_EQ(parse.options->timeoutMilliseconds, milliseconds) << text;
    }
    EXPECT_EQ(parseBatchOptions(std::vector<std::string_view>{"p.hex"}).options->timeoutMilliseconds, 0u);
}

TEST(BatchCiOptions, ExitOnNamesADataAddressOrAPeripheralSfr) {
    const std::pair<const char*, ExitOnAddress> good[] = {
        {"data:FFFF", {ExitOnSpace::Data, 0xFFFF}}, {"data:0", {ExitOnSpace::Data, 0x0000}},
        {"data:0x1234", {ExitOnSpace::Data, 0x1234}}, {"sfr:FE", {ExitOnSpace::Sfr, 0xFE}},
        {"sfr:90", {ExitOnSpace::Sfr, 0x90}}, {"sfr:80", {ExitOnSpace::Sfr, 0x80}}};
    for (const auto& [text, address] : good) {
        const std::vector<std::string_view> args{"p.hex", "--exit-on", text};
        const BatchParse parse = parseBatchOptions(args);
        ASSERT_TRUE(parse.options) << text << ": " << parse.error;
        EXPECT_EQ(parse.options->exitOn, address) << text;
    }
}

// Every option that takes a hexadecimal number reads it by the one rule
// (cpu/hex_number.h): 30 may be written with 0x or 0X and with leading
// zeros, as far as the eight digits of the linker's map.
TEST(BatchCiOptions, EveryHexadecimalOptionReadsTheSameForms) {
    for (const std::string form : {"30", "0x30", "0X30", "0030", "0x0030", "00000030"}) {
        const std::string exitOn = "data:" + form;
        const std::string dump = "internal:" + form + ":" + form;
        const std::string watch = "internal:" + form + "==" + form;
        const std::vector<std::string_view> args{"p.hex", "--exit-on", exitOn, "--dump", dump, "--break", form,
                                                 "--watch", watch};
        const BatchParse parse = parseBatchOptions(args);
        ASSERT_TRUE(parse.options) << form << ": " << parse.error;
        const BatchOptions& o = *parse.options;
        EXPECT_EQ(o.exitOn, (ExitOnAddress{ExitOnSpace::Data, 0x30})) << form;
        ASSERT_EQ(o.dumps.size(), 1u) << form;
        EXPECT_EQ(o.dumps[0].address, 0x30) << form;
        EXPECT_EQ(o.dumps[0].length, 0x30u) << form;
        EXPECT_EQ(o.breakpoints, std::vector<uint16_t>{0x30}) << form;
        ASSERT_EQ(o.stopConditions.watchpoints.size(), 1u) << form;
        EXPECT_EQ(watchpointText(o.stopConditions.watchpoints[0]), "internal:30:w==30") << form;
    }
}

TEST(BatchCiOptions, BadUsage) {
    const std::vector<std::vector<std::string_view>> cases = {
        {"p.hex", "--timeout"},
        {"p.hex", "--timeout", "0"},
        {"p.hex", "--timeout", "0.000"},
        {"p.hex", "--timeout", "-1"},
        {"p.hex", "--timeout", "1.2345"},
        {"p.hex", "--timeout", "1."},
        {"p.hex", "--timeout", "soon"},
        {"p.hex", "--timeout", ""},
        {"p.hex", "--timeout", "1000001"},
        {"p.hex", "--exit-on"},
        {"p.hex", "--exit-on", "FFFF"},
        {"p.hex", "--exit-on", "xram:FFFF"},
        {"p.hex", "--exit-on", "data:10000"},
        {"p.hex", "--exit-on", "data:"},
        {"p.hex", "--exit-on", "data:G"},
        {"p.hex", "--exit-on", "sfr:7F"},
        {"p.hex", "--exit-on", "sfr:100"},
        // The processor's own registers never leave the core.
        {"p.hex", "--exit-on", "sfr:E0"},
        {"p.hex", "--exit-on", "sfr:99"},
        {"p.hex", "--exit-on", "sfr:81"},
        {"p.hex", "--stdin"},
        {"p.hex", "--stdout"},
        {"p.hex", "--stdin", ""},
        // The serial port on a device leaves no input for a file to give.
        {"p.hex", "--com1", "/dev/x", "--stdin", "in.txt"},
    };
    for (const auto& args : cases) {
        std::string line;
        for (auto a : args) line += std::string(a) + " ";
        const BatchParse result = parseBatchOptions(args);
        EXPECT_FALSE(result.options) << line;
        EXPECT_FALSE(result.error.empty()) << line;
    }
    const std::vector<std::string_view> own{"p.hex", "--exit-on", "sfr:D0"};
    EXPECT_NE(parseBatchOptions(own).error.find("PSW"), std::string::npos);
}

}  // namespace
}  // namespace tarno

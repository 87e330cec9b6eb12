// The program as scripts call it, on what users put on its command line: files
// that cannot be read (each refused alike, with the system's reason and one
// exit status, a FIFO never waited on), text with control bytes (shown
// escaped, never acting on the terminal), and a program that would wait for
// timers or interrupts, which untimed never come (said once, while it runs).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../io/hex_records.h"
#include "batch/batch.h"
#include "support/scratch_directory.h"

namespace tarno {
namespace {

struct Outcome {
    int status;  // -1: killed by a signal
    std::string out;
    std::string err;
};

std::string readWhole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

class BatchCommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(TARNO_BINARY)) GTEST_SKIP() << "no tarno binary at " TARNO_BINARY;
    }

    // Runs the binary with exactly these arguments (no shell between), input
    // from /dev/null. A FIFO that it waited on would hold it for ever: the
    // bound turns that into a failure (status 124 or a kill) instead of a hang.
    Outcome run(const std::vector<std::string>& args) {
        const std::string outPath = (directory / "stdout.txt").string();
        const std::string errPath = (directory / "stderr.txt").string();
        const pid_t child = ::fork();
        if (child == 0) {
            const int in = ::open("/dev/null", O_RDONLY);
            const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(in, STDIN_FILENO);
            ::dup2(out, STDOUT_FILENO);
            ::dup2(err, STDERR_FILENO);
            std::vector<std::string> all{"timeout", "-s", "KILL", "120", TARNO_BINARY};
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (std::string& arg : all) argv.push_back(arg.data());
            argv.push_back(nullptr);
            ::execvp("timeout", argv.data());
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readWhole(outPath), readWhole(errPath)};
    }

    std::string program(const std::string& name, const std::vector<uint8_t>& bytes) {
        return directory.write(name, test::intelHex(0x0000, bytes));
    }
    std::string fifo(const std::string& name) {
        const std::string path = (directory / name).string();
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        return path;
    }
    std::string folder(const std::string& name) {
        std::filesystem::create_directory(directory / name);
        return (directory / name).string();
    }
    std::string absent(const std::string& name) { return (directory / name).string(); }

    const test::ScratchDirectory directory{"tarno-batch-files"};
};

// A file named on the command line that cannot be read is status 1, whichever
// option names it, and the message names it and says why; only the arguments
// themselves are status 2.
TEST_F(BatchCommandLine, AFileThatCannotBeReadIsStatusOneForEveryOption) {
    const std::string good = program("good.hex", {0xA5});
    const std::string pins = directory.write("pins.txt", "10 P3.2 0\n");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases{
        {"ProgramMissing", {"--batch", absent("gone.hex")}, "gone.hex: Unable to access (No such file or directory)"},
        {"ProgramFolder", {"--batch", folder("prog.d")}, "prog.d: Unable to access (not a regular file)"},
        {"ProgramFifo", {"--batch", fifo("prog.fifo")}, "prog.fifo: Unable to access (not a regular file)"},
        {"PinsMissing", {"--batch", good, "--timed", "--pins", absent("gone.txt")},
         "cannot read the pin file " + absent("gone.txt") + ": No such file or directory"},
        {"PinsFolder", {"--batch", good, "--timed", "--pins", folder("pins.d")},
         "cannot read the pin file " + absent("pins.d") + ": not a regular file"},
        {"PinsFifo", {"--batch", good, "--timed", "--pins", fifo("pins.fifo")},
         "cannot read the pin file " + absent("pins.fifo") + ": not a regular file"},
        {"PinsBadLine", {"--batch", good, "--timed", "--pins", directory.write("bad.txt", "10 P9.9 0\n")},
         "line 1: the pin is"},
        {"StdinMissing", {"--batch", good, "--stdin", absent("gone.in")},
         "cannot open " + absent("gone.in") + " for --stdin: No such file or directory"},
        {"StdinFolder", {"--batch", good, "--stdin", folder("in.d")},
         "cannot open " + absent("in.d") + " for --stdin: Is a directory"},
        {"StdoutInAMissingFolder", {"--batch", good, "--stdout", absent("no/out.txt")},
         "cannot open " + absent("no/out.txt") + " for --stdout: No such file or directory"},
        {"StdoutFolder", {"--batch", good, "--stdout", folder("out.d")},
         "cannot open " + absent("out.d") + " for --stdout: Is a directory"},
        {"SymbolsMissing", {"--batch", good, "--symbols", absent("gone.cdb")}, "gone.cdb"},
        {"SymbolsFolder", {"--batch", good, "--symbols", folder("syms.d")}, "syms.d"},
    };
    for (const Case& c : cases) {
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, batchFileFailed) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
    }
    // A good pin file still drives the run.
    EXPECT_EQ(run({"--batch", good, "--timed", "--pins", pins}).status, batchStopped);
}

bool holdsEscape(const std::string& text) { return text.find('\x1b') != std::string::npos; }

// "100 P3.2 ESC[2J" in a pin file, an option's value or an unknown option
// with an escape sequence, a program file's name with one: each reaches
// standard error escaped, without the byte that would clear the terminal.
TEST_F(BatchCommandLine, TextFromTheCommandLineAndFilesReachesStandardErrorEscaped) {
    const std::string good = program("good.hex", {0xA5});
    const std::string clear = "\x1b[2J";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string shown;
    };
    const std::vector<Case> cases{
        {"PinFileLine", {"--batch", good, "--timed", "--pins", directory.write("pins.txt", "100 P3.2 " + clear + "\n")},
         batchFileFailed, "line 1: the level is 0 or 1, not \"\\x1B[2J\""},
        {"PinFileLineWithTabs",
         {"--batch", good, "--timed", "--pins", directory.write("tabs.txt", "100\tP3.2\t0\t\x07\\\n")},
         batchFileFailed, "not \"100\\tP3.2\\t0\\t\\x07\\\\\""},
        {"OptionValue", {"--batch", good, "--max", clear}, batchBadUsage, "not \"\\x1B[2J\""},
        {"UnknownOption", {"--batch", good, "--" + clear}, batchBadUsage, "unknown option --\\x1B[2J"},
        {"BreakName", {"--batch", good, "--break", "x" + clear}, batchBadUsage, "x\\x1B[2J"},
        {"ProgramName", {"--batch", absent("a" + clear + ".hex")}, batchFileFailed,
         "a\\x1B[2J.hex: Unable to access"},
        {"ScreenOption", {"/T", "--xtal", clear}, 2, "not \"\\x1B[2J\""},
    };
    for (const Case& c : cases) {
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        EXPECT_FALSE(holdsEscape(r.err)) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.shown), std::string::npos) << c.name << ": " << r.err;
    }
}

// Untimed, a program that started a timer or enabled an interrupt is told
// once, before the stop report, that only timed mode runs them; timed, or
// with nothing started, nothing is said.
TEST_F(BatchCommandLine, ATimerOrAnInterruptStartedUntimedIsToldOnce) {
    const std::string notice = ": time is not simulated without --timed\n";
    struct Case {
        const char* name;
        std::vector<uint8_t> code;
        std::vector<std::string> extra;
        std::string said;  // empty: nothing
    };
    const std::vector<Case> cases{
        {"SetbTr0", {0xD2, 0x8C, 0xA5}, {}, "Timer 0 started" + notice},                  // SETB TR0
        {"Ea", {0x75, 0xA8, 0x82, 0xA5}, {}, "Interrupts enabled" + notice},              // MOV IE,#82
        {"EaWithoutASource", {0xD2, 0xAF, 0xA5}, {}, ""},                                  // SETB EA
        {"Timer1AsTheBaudClock", {0x75, 0x98, 0x50, 0xD2, 0x8E, 0xA5}, {}, ""},            // SCON=50, SETB TR1
        {"Timed", {0xD2, 0x8C, 0xA5}, {"--timed"}, ""},
        {"Nothing", {0x00, 0xA5}, {}, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--batch", program(std::string(c.name) + ".hex", c.code)};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const Outcome r = run(args);
        EXPECT_EQ(r.status, batchStopped) << c.name << ": " << r.err;
        const std::size_t report = r.err.find("Stopped at");
        ASSERT_NE(report, std::string::npos) << c.name << ": " << r.err;
        if (c.said.empty()) {
            EXPECT_EQ(r.err.find("time is not simulated"), std::string::npos) << c.name << ": " << r.err;
            continue;
        }
        const std::size_t at = r.err.find(c.said);
        EXPECT_NE(at, std::string::npos) << c.name << ": " << r.err;
        EXPECT_LT(at, report) << c.name << ": " << r.err;
        EXPECT_EQ(r.err.find(c.said, at + 1), std::string::npos) << c.name << ": said twice: " << r.err;
    }
}

// The silent spin of an interrupt-driven program: the notice comes while it
// runs, not only once something ends the run. The test waits for the line,
// then ends the run with SIGINT, and the report follows it.
TEST_F(BatchCommandLine, TheNoticeComesWhileTheProgramSpins) {
    // MOV IE,#82 (EA, ET0); SETB TR0; L: MOV A,30h; JZ L: waits for a flag
    // that a Timer 0 interrupt would set. No jump to itself, no output.
    const std::string spin = program("spin.hex", {0x75, 0xA8, 0x82, 0xD2, 0x8C, 0xE5, 0x30, 0x60, 0xFC});
    int errPipe[2];
    ASSERT_EQ(::pipe(errPipe), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open("/dev/null", O_WRONLY);
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(errPipe[1], STDERR_FILENO);
        ::close(errPipe[0]);
        ::execl(TARNO_BINARY, TARNO_BINARY, "--batch", spin.c_str(), "--timeout", "600", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(errPipe[1]);
    std::string err;
    const std::string notice = "Timer 0 started, interrupts enabled: time is not simulated without --timed\n";
    char block[256];
    pollfd ready{errPipe[0], POLLIN, 0};
    // The bound only keeps a fault from hanging the suite.
    while (err.find(notice) == std::string::npos && ::poll(&ready, 1, 120000) == 1) {
        const ssize_t got = ::read(errPipe[0], block, sizeof block);
        if (got <= 0) break;
        err.append(block, static_cast<std::size_t>(got));
    }
    EXPECT_NE(err.find(notice), std::string::npos) << err;
    EXPECT_EQ(err.find("Stopped at"), std::string::npos) << "the run ended before it spun: " << err;
    ::kill(child, SIGINT);
    for (ssize_t got; (got = ::read(errPipe[0], block, sizeof block)) > 0;) err.append(block, static_cast<std::size_t>(got));
    ::close(errPipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == batchSignalBase + SIGINT) << err;
    EXPECT_NE(err.find("(interrupted)"), std::string::npos) << err;
    EXPECT_EQ(err.find(notice, err.find(notice) + 1), std::string::npos) << "said twice: " << err;
}

}  // namespace
}  // namespace tarno

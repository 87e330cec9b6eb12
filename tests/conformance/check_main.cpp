// Compares TARNO's batch mode with ucsim's s51, or checks a program's serial
// output, for the conformance tests. Exit 0: all agree; 1: a difference or a
// failure; 2: bad usage; 77: an input is absent and the test is skipped.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "comparison.h"
#include "../io/hex_records.h"
#include "hex_text.h"
#include "program_files.h"
#include "program_generator.h"
#include "tarno_batch.h"
#include "cpu/known_differences.h"
#include "subprocess.h"
#include "timed_comparison.h"
#include "timed_directed.h"
#include "timed_generator.h"

namespace tarno::conformance {
namespace {

// Kept apart from 0, 1 and 2 so that a missing tool or input counts neither as agreement nor as a
// difference.
constexpr int skipped = 77;
// The limit is per program. With 15 problems the first 12 are printed, followed by "... 3 more".
constexpr std::size_t problemsShown = 12;

// The initial values stand for any option not given. One struct serves all the commands, and each
// command reads only the fields it needs, so an option that a command has no use for is accepted
// and has no effect.
struct Options {
    std::string command;
    Tools tools;
    std::string workDir = ".";
    uint64_t seed = 1;
    uint64_t first = 0;
    uint64_t count = 100;
    std::optional<uint64_t> batch;  // --batch K: programs K*count on
    // Zero means not given, and the command then picks its own limit: 1000000 for random, 50000000
    // for programs, 10000000 for serial and 100000000 for timed-real.
    uint64_t maxInstructions = 0;
    XramWindow window{0x0000, 0x1000};
    // Holds the text still with its escapes; unescape turns it into bytes. The serial command
    // compares it even when empty, so no output is then expected, while timed-real skips the
    // comparison when it is empty.
    std::string expect;
    std::string expectStop = "self-loop";
    // Without a value the program may stop at any address, as long as the kind of stop matches
    // expectStop.
    std::optional<uint16_t> expectPc;
    struct Patch {
        uint16_t address;
        uint8_t from, to;
    };
    // Applied in the order given, which matters when two of them name the same address.
    std::vector<Patch> patches;
    std::vector<std::string> files;
    uint64_t xtal = 11059200;
    std::string cpu = "8052";
    uint64_t ticks = 0;      // timed-real: timer interrupts the program takes
    // The default is one bit at 9600 baud with the default clock: 11059200 / 12 = 921600 machine
    // cycles a second, and 921600 / 9600 = 96.
    uint64_t bitCycles = 96;  // timed-real: machine cycles of one bit on its serial line
    // Signed, as TARNO's count less s51's: a negative value means that s51 counted more cycles.
    std::optional<int64_t> apart;  // timed-real: the cycle counts must be exactly this far apart
};

// Returns the exit status for bad usage, so that a caller can write "return usage()". The text
// goes to stderr, apart from the results on stdout.
int usage() {
    std::cerr << "usage: conformance_check random --tarno T [--s51 S] [--work DIR] [--seed N] [--first K | --batch B]\n"
                 "                         [--count N]\n"
                 "       conformance_check programs --tarno T [--s51 S] [--work DIR] [--window ADDR:LEN] [--max N] FILE...\n"
                 "       conformance_check serial --tarno T [--work DIR] --expect TEXT [--expect-stop STOP[:ADDR]]\n"
                 "                         [--patch ADDR:OLD:NEW]... FILE\n"
                 "       conformance_check timed --tarno T [--s51 S] [--work DIR] [--seed N] [--first K | --batch B]\n"
                 "                         [--count N] [--xtal HZ]\n"
                 "       conformance_check timed-real --tarno T [--s51 S] [--work DIR] [--xtal HZ] [--cpu 51|8052]\n"
                 "                         [--ticks N] [--bit-cycles N] [--apart N] [--expect TEXT] FILE\n"
                 "       conformance_check timed-directed --tarno T [--work DIR] FILE.asm...\n"
                 "       conformance_check differences\n"
                 "TARNO_CONFORMANCE_SEED and TARNO_CONFORMANCE_COUNT override --seed and --count;\n"
                 "--batch B starts at program B * count.\n";
    return 2;
}

// Fills o from the arguments, then from the environment. It returns false for a malformed command
// line, and a number that cannot be converted throws out of std::stoull and its kin; main answers
// both with the usage text.
bool parse(int argc, char** argv, Options& o) {
    if (argc < 2) return false;
    o.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // An option that comes last without its value matches no branch below and ends at the
        // starts_with("--") test, which refuses it just like an unknown option.
        const bool hasValue = i + 1 < argc;
        // Moves i on to the value, so a branch must call it exactly once, and only after hasValue
        // has been tested. The numeric options convert with base 0, so 0x10 is 16 and 010 is 8,
        // while addresses and bytes are read as hexadecimal.
        auto value = [&]() { return std::string(argv[++i]); };
        if (arg == "--tarno" && hasValue) o.tools.tarno = value();
        else if (arg == "--s51" && hasValue) o.tools.s51 = value();
        else if (arg == "--work" && hasValue) o.workDir = value();
        else if (arg == "--seed" && hasValue) o.seed = std::stoull(value(), nullptr, 0);
        else if (arg == "--first" && hasValue) o.first = std::stoull(value(), nullptr, 0);
        else if (arg == "--batch" && hasValue) o.batch = std::stoull(value(), nullptr, 0);
        else if (arg == "--count" && hasValue) o.count = std::stoull(value(), nullptr, 0);
        else if (arg == "--xtal" && hasValue) o.xtal = std::stoull(value(), nullptr, 0);
        else if (arg == "--cpu" && hasValue) o.cpu = value();
        else if (arg == "--ticks" && hasValue) o.ticks = std::stoull(value(), nullptr, 0);
        else if (arg == "--bit-cycles" && hasValue) o.bitCycles = std::stoull(value(), nullptr, 0);
        else if (arg == "--apart" && hasValue) o.apart = std::stoll(value(), nullptr, 0);
        else if (arg == "--max" && hasValue) o.maxInstructions = std::stoull(value(), nullptr, 0);
        else if (arg == "--expect" && hasValue) o.expect = value();
        else if (arg == "--expect-stop" && hasValue) {
            // STOP or STOP:ADDR
            const std::string v = value();
            const auto colon = v.find(':');
            // With no colon the length is npos and the whole value is the stop. "breakpoint:0123"
            // gives the stop "breakpoint" and the address 0123.
            o.expectStop = v.substr(0, colon);
            if (colon != std::string::npos)
                o.expectPc = static_cast<uint16_t>(std::stoul(v.substr(colon + 1), nullptr, 16));
        } else if (arg == "--patch" && hasValue) {
            // ADDR:OLD:NEW, all hexadecimal
            const std::string v = value();
            const auto first = v.find(':');
            const auto second = v.find(':', first + 1);
            if (first == std::string::npos || second == std::string::npos) return false;
            // For "0123:A5:00" the colons are at 4 and 7, so OLD is the 7 - 4 - 1 = 2 characters
            // from position 5.
            o.patches.push_back({static_cast<uint16_t>(std::stoul(v.substr(0, first), nullptr, 16)),
                                 static_cast<uint8_t>(std::stoul(v.substr(first + 1, second - first - 1), nullptr, 16)),
                                 static_cast<uint8_t>(std::stoul(v.substr(second + 1), nullptr, 16))});
        }
        else if (arg == "--window" && hasValue) {
            const std::string w = value();
            const auto colon = w.find(':');
            if (colon == std::string::npos) return false;
            o.window.start = static_cast<uint16_t>(std::stoul(w.substr(0, colon), nullptr, 16));
            o.window.length = static_cast<uint32_t>(std::stoul(w.substr(colon + 1), nullptr, 16));
            // The window may end exactly at the top of the 64K space: F000:1000 is accepted,
            // F000:1001 is not. The length is held in 32 bits because a window over the whole
            // space, 10000, does not fit in 16.
            if (o.window.start + o.window.length > 0x10000) return false;
        } else if (arg.starts_with("--")) return false;
        else o.files.emplace_back(arg);
    }
    // Read after the arguments, so the environment wins over --seed and --count. A variable that
    // is set but empty is ignored.
    if (const char* seed = std::getenv("TARNO_CONFORMANCE_SEED"); seed && *seed) o.seed = std::stoull(seed, nullptr, 0);
    // The timed command has a count variable of its own, so a test run can set the number of timed
    // programs apart from the untimed ones.
    const char* countVariable = o.command == "timed" ? "TARNO_CONFORMANCE_TIMED_COUNT" : "TARNO_CONFORMANCE_COUNT";
    if (const char* count = std::getenv(countVariable); count && *count) o.count = std::stoull(count, nullptr, 0);
    // Must come after the count is final. With a count of 100, batch 3 covers programs 300 to 399,
    // so batches of equal count never overlap. It replaces any --first.
    if (o.batch) o.first = *o.batch * o.count;
    return true;
}

bool fileExists(const std::string& path) {
    // Only existence is tested here; the code that opens a file still has to handle a failed read.
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// The comparisons need s51 (Debian package sdcc-ucsim); without it they are
// skipped rather than failed.
bool onPath(const std::string& program) {
    // A name with a slash is a path already and is not looked for in PATH, which is also how a
    // shell treats it.
    if (program.find('/') != std::string::npos) return fileExists(program);
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        // For the last directory there is no colon, and a length of npos takes all that is left.
        const std::string dir(rest.substr(0, colon));
        if (!dir.empty() && fileExists(dir + "/" + program)) return true;
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return false;
}

// Prints the differing programs and then the totals, and returns the exit status: 0 when no
// outcome lists a problem, otherwise 1. A program agrees exactly when its list of problems is
// empty.
int report(const std::vector<CaseOutcome>& outcomes, const std::string& what) {
    std::size_t failed = 0;
    for (const CaseOutcome& o : outcomes) {
        if (o.problems.empty()) continue;
        ++failed;
        std::cout << "DIFFERENT " << o.name << ":\n";
        for (std::size_t i = 0; i < o.problems.size() && i < problemsShown; ++i)
            std::cout << "    " << o.problems[i] << '\n';
        if (o.problems.size() > problemsShown)
            std::cout << "    ... " << o.problems.size() - problemsShown << " more\n";
    }
    std::cout << outcomes.size() - failed << " of " << outcomes.size() << ' ' << what << " agree with s51\n";
    return failed == 0 ? 0 : 1;
}

// Writes all the HEX files first and only then compares them in one call, so a failed write ends
// the command before any program has been run.
int runRandom(const Options& o) {
    std::vector<ProgramCase> cases;
    for (uint64_t i = o.first; i < o.first + o.count; ++i) {
        // Derived from the base seed and the program's own number, not from its place in this run.
        // That is what lets --first N --count 1 rebuild a single program out of a long run.
        const uint64_t seed = programSeed(o.seed, i);
        const GeneratedProgram program = generateProgram(seed);
        ProgramCase c;
        c.name = "program " + std::to_string(i) + " of seed " + std::to_string(o.seed) + " (" + o.workDir +
                 "/program-" + std::to_string(i) + ".hex)";
        c.hexPath = o.workDir + "/program-" + std::to_string(i) + ".hex";
        c.entry = program.origin;
        c.window = program.window;
        c.maxInstructions = o.maxInstructions ? o.maxInstructions : 1000000;
        c.expectedEnd = program.end;
        // Set only if the generator says that the program ends in a loop to itself; otherwise the
        // default of ProgramCase stands.
        if (program.endsInSelfLoop) c.expectedStop = "self-loop";
        if (!writeTextFile(c.hexPath, test::intelHex(program.origin, program.code))) {
            std::cerr << "cannot write " << c.hexPath << '\n';
            return 1;
        }
        cases.push_back(std::move(c));
    }
    const int status = report(comparePrograms(cases, o.tools, o.workDir), "generated programs");
    if (status != 0)
        std::cout << "The HEX files stay in " << o.workDir << "; rerun one with: conformance_check random --tarno "
                  << o.tools.tarno << " --seed " << o.seed << " --first N --count 1 --work DIR\n";
    return status;
}

int runPrograms(const Options& o) {
    std::vector<ProgramCase> cases;
    // A file that cannot be read or has no data record ends the whole command with status 1 before
    // anything is compared.
    for (const std::string& file : o.files) {
        const auto text = readTextFile(file);
        if (!text) {
            std::cerr << "cannot read " << file << '\n';
            return 1;
        }
        const auto entry = firstRecordAddress(*text);
        if (!entry) {
            std::cerr << file << " holds no data record\n";
            return 1;
        }
        ProgramCase c;
        c.name = file;
        c.hexPath = file;
        // The program starts where its first data record loads, which need not be address 0. No
        // end or stop is set here, as nothing is known in advance about how these programs finish.
        c.entry = *entry;
        c.window = o.window;
        c.maxInstructions = o.maxInstructions ? o.maxInstructions : 50000000;
        cases.push_back(std::move(c));
    }
    return report(comparePrograms(cases, o.tools, o.workDir), "programs");
}

// The expected text is written with C escapes: \r, \n, \\ and \xHH.
std::string unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out.push_back(text[i]);
            continue;
        }
        const char c = text[++i];
        if (c == 'r') out.push_back('\r');
        else if (c == 'n') out.push_back('\n');
        else if (c == 'x' && i + 2 < text.size()) {
            // Takes exactly two digits, so \x414 is the byte 41 followed by the character 4; a C
            // compiler would read on. With fewer than two characters left, the x falls to the last
            // branch and stands for itself.
            out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
            i += 2;
        } else out.push_back(c);
    }
    return out;
}

// Makes serial output readable on one line: CR and LF get their short escapes, other bytes outside
// 20 to 7E become \xHH.
std::string printable(std::string_view text) {
    std::string out;
    // Unsigned, so that bytes from 80 up compare as 128 to 255 and are caught by the upper bound
    // instead of turning negative.
    for (unsigned char c : text) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else out.push_back(static_cast<char>(c));
    }
    return out;
}

// A copy of the program with single bytes changed, for a run past a byte
// that TARNO stops on by design. Each changed byte must hold OLD first.
std::optional<std::string> patchedCopy(const Options& o, const std::string& file, std::string& error) {
    const auto text = readTextFile(file);
    if (!text) {
        error = "cannot read " + file;
        return std::nullopt;
    }
    // Covers the full 64K address space, so any 16-bit patch address is a valid index.
    std::vector<uint8_t> image(0x10000, 0);
    // Kept beside the image because a 00 in the image does not tell a loaded zero from an address
    // that no record touched.
    std::vector<bool> loaded(0x10000, false);
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] != ':') continue;
        // This check has to come first, since the header taken from the same line below is used
        // without a test of its own.
        if (!addIntelHexRecords(line, image)) {
            error = "unreadable record in " + file;
            return std::nullopt;
        }
        // The eight digits after the colon are the byte count, the address high and low, and the
        // record type. In ":03000000020100FA" they give 3 bytes at 0000 of type 00, which is data;
        // other types mark nothing as loaded.
        const auto header = bytesFromHex(std::string_view(line).substr(1, 8));
        if ((*header)[3] != 0x00) continue;
        const std::size_t address = static_cast<std::size_t>((*header)[1]) << 8 | (*header)[2];
        for (std::size_t i = 0; i < (*header)[0] && address + i < loaded.size(); ++i) loaded[address + i] = true;
    }
    for (const auto& p : o.patches) {
        // Earlier patches are already in the image, so a second patch of the same address must
        // give as OLD the byte that the first one wrote.
        if (!loaded[p.address] || image[p.address] != p.from) {
            char text[80];
            std::snprintf(text, sizeof text, "%s holds %02X at %04X, not %02X", file.c_str(), image[p.address],
                          p.address, p.from);
            error = text;
            return std::nullopt;
        }
        image[p.address] = p.to;
    }
    // Only the loaded ranges go back out, so the copy loads like the original.
    std::string out;
    // Walks over runs of loaded addresses. With 0000 to 0002 and 0100 to 0104 loaded it writes two
    // blocks; end is the first address after a run, and the scan goes on from there.
    for (std::size_t start = 0; start < image.size();) {
        if (!loaded[start]) {
            ++start;
            continue;
        }
        std::size_t end = start;
        while (end < image.size() && loaded[end]) ++end;
        out += test::intelDataRecords(static_cast<uint16_t>(start),
                                      std::span<const uint8_t>(image).subspan(start, end - start));
        start = end;
    }
    // Added once, after the last block, because a loader stops reading at the end record.
    out += test::intelEnd;
    const auto slash = file.find_last_of('/');
    // Only the file name is kept, so the copy lands in the work directory. The prefix keeps it
    // from overwriting the source when the source lives there too.
    const std::string copy = o.workDir + "/patched-" + file.substr(slash == std::string::npos ? 0 : slash + 1);
    if (!writeTextFile(copy, out)) {
        error = "cannot write " + copy;
        return std::nullopt;
    }
    return copy;
}

// Runs one program in TARNO alone and checks its serial output and its stop. s51 takes no part, so
// this command works without it.
int runSerial(const Options& o) {
    if (o.files.size() != 1) return usage();
    std::string file = o.files[0];
    if (!fileExists(file)) {
        std::cout << "SKIPPED: " << file << " is absent (the shared conformance folder is not beside the checkout)\n";
        return skipped;
    }
    std::string error;
    // The patches go into a copy and the run is pointed at that; the given file itself is not
    // changed.
    if (!o.patches.empty()) {
        const auto copy = patchedCopy(o, file, error);
        if (!copy) {
            std::cout << error << '\n';
            return 1;
        }
        file = *copy;
    }
    const auto run = runTarnoBatch({o.tools.tarno, file, o.maxInstructions ? o.maxInstructions : 10000000, {}}, error);
    if (!run) {
        std::cout << "tarno: " << error << '\n';
        return 1;
    }
    const std::string expected = unescape(o.expect);
    char where[96];
    std::snprintf(where, sizeof where, "stop: %s at %04X after %llu instructions", run->stop.c_str(), run->pc,
                  static_cast<unsigned long long>(run->instructions));
    std::cout << where << '\n';
    std::cout << "serial:   " << printable(run->serial) << '\n';
    int status = 0;
    // A mismatch only sets the status, so that wrong output and a wrong stop are both reported in
    // one run.
    if (run->serial != expected) {
        std::cout << "expected: " << printable(expected) << '\n';
        status = 1;
    }
    if (run->stop != o.expectStop || (o.expectPc && run->pc != *o.expectPc)) {
        std::snprintf(where, sizeof where, "expected the stop %s at %04X", o.expectStop.c_str(),
                      o.expectPc.value_or(run->pc));
        std::cout << where << '\n';
        status = 1;
    }
    return status;
}

// Goes over the table twice to group the entries by mode, each group with its own wording. Nothing
// is run, so no tools are needed.
int listDifferences() {
    for (const KnownDifference& d : knownDifferences)
        if (d.mode == DifferenceMode::Untimed)
            std::cout << "- s51: " << d.s51 << ". TARNO: " << d.tarno << ". Handled: " << d.handling << ".\n";
    std::cout << "In timed mode:\n";
    for (const KnownDifference& d : knownDifferences)
        if (d.mode == DifferenceMode::Timed)
            std::cout << "- s51: " << d.s51 << ". The rule, which TARNO follows: " << d.tarno
                      << ". Handled: " << d.handling << ".\n";
    return 0;
}

std::string timedModeSkip(const std::string& tarno) {
    return "SKIPPED: " + tarno + " has no timed mode (--timed is an unknown option)";
}

// Yields up to two cases per generated program, a stop at a waypoint and the run to its end, so
// the total in the report can be twice the count.
int runTimedRandom(const Options& o) {
    std::vector<TimedCase> cases;
    for (uint64_t i = o.first; i < o.first + o.count; ++i) {
        const TimedProgram program = generateTimedProgram(programSeed(o.seed, i));
        TimedCase c;
        c.name = "timed program " + std::to_string(i) + " of seed " + std::to_string(o.seed) + " (" + o.workDir +
                 "/timed-" + std::to_string(i) + ".hex)";
        c.hexPath = o.workDir + "/timed-" + std::to_string(i) + ".hex";
        c.window = program.window;
        c.expectedEnd = program.end;
        if (program.endsInSelfLoop) c.expectedStop = "self-loop";
        if (!writeTextFile(c.hexPath, test::intelHex(0, program.code))) {
            std::cerr << "cannot write " << c.hexPath << '\n';
            return 1;
        }
        // And a stop on the way, at the end of one of the timer runs.
        if (!program.waypoints.empty()) {
            TimedCase on = c;
            // The changed seed gives a choice separate from the one that generated the program,
            // yet the same on each rerun.
            on.breakAt = program.waypoints[programSeed(o.seed ^ 0x57A9, i) % program.waypoints.size()];
            // At a breakpoint the address to be reached is the breakpoint itself, not the
            // program's end that was copied from c.
            on.expectedEnd = on.breakAt;
            on.expectedStop = "breakpoint";
            char text[16];
            std::snprintf(text, sizeof text, " at %04X", *on.breakAt);
            on.name += text;
            cases.push_back(std::move(on));
        }
        cases.push_back(std::move(c));
    }
    // The same clock goes to both simulators, once as a number and once as text for s51.
    const TimedOutcomes outcomes = compareTimedPrograms(cases, o.tools, o.workDir, o.xtal, S51Setup{o.cpu, std::to_string(o.xtal), true});
    if (outcomes.timedModeMissing) {
        std::cout << timedModeSkip(o.tools.tarno) << '\n';
        return skipped;
    }
    const int status = report(outcomes.outcomes, "stops in generated timed programs (the end and one on the way)");
    // The files are deleted only after full agreement; on a difference they are needed for the
    // rerun described below.
    if (status == 0) {
        for (const TimedCase& c : cases) std::remove(c.hexPath.c_str());  // twice for some: harmless
        std::remove((o.workDir + "/s51-commands.txt").c_str());
    } else {
        std::cout << "The HEX files stay in " << o.workDir << "; rerun one with: conformance_check timed --tarno "
                  << o.tools.tarno << " --seed " << o.seed << " --first N --count 1 --work DIR\n";
    }
    return status;
}

// A real program: the same serial text from both, and cycle counts apart by
// no more than the listed differences explain: per interrupt taken the
// second cycle of the call and up to one instruction of polling delay (at
// most 4 cycles), per byte sent up to one bit time of TI timing.
int runTimedReal(const Options& o) {
    if (o.files.size() != 1) return usage();
    const std::string& file = o.files[0];
    std::string error;
    BatchRequest request{o.tools.tarno, file, o.maxInstructions ? o.maxInstructions : 100000000, {}};
    request.timed = true;
    request.xtal = o.xtal;
    const auto run = runTarnoBatch(request, error);
    if (!run) {
        // A TARNO without timed mode leads to a skip; any other error is a failure.
        if (lacksTimedMode(error)) {
            std::cout << timedModeSkip(o.tools.tarno) << '\n';
            return skipped;
        }
        std::cout << "tarno: " << error << '\n';
        return 1;
    }
    const std::string commands = o.workDir + "/s51-real.txt";
    const std::string serialOut = o.workDir + "/s51-real-serial.txt";
    char breakAt[32];
    // s51 is told to stop at the address where TARNO stopped, which is why TARNO has to run first.
    std::snprintf(breakAt, sizeof breakAt, "break 0x%x\n", run->pc);
    if (!writeTextFile(commands, "load \"" + file + "\"\n" + breakAt + "run\nstate\nquit\n")) {
        std::cout << "cannot write " << commands << '\n';
        return 1;
    }
    const ProcessResult s51 = runProcess({o.tools.s51, "-t", o.cpu, "-X", std::to_string(o.xtal), "-b", "-S",
                                          "out=" + serialOut, "-C", commands},
                                         std::chrono::seconds(120));
    // Read before the file is removed. If s51 wrote no file, its output counts as empty.
    const std::string s51Serial = readTextFile(serialOut).value_or("");
    std::remove(commands.c_str());
    std::remove(serialOut.c_str());
    // Stays without a value until s51 prints its total time, which tells a missing line from a
    // count of zero.
    std::optional<uint64_t> clocks;
    uint64_t s51Instructions = 0;
    bool atBreakpoint = false;
    // Takes s51's output line by line; a last line without a newline is still handled, after which
    // at equals the size and the loop ends.
    for (std::size_t at = 0; at < s51.out.size();) {
        const auto end = s51.out.find('\n', at);
        const std::string line = s51.out.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? s51.out.size() : end + 1;
        if (line.starts_with("Stop at ") && line.find("Breakpoint") != std::string::npos) atBreakpoint = true;
        if (line.starts_with("Inst= ")) s51Instructions = std::strtoull(line.c_str() + 6, nullptr, 10);
        if (line.starts_with("Total time since last reset=")) {
            // The clock count is the number after the last opening parenthesis on the line. If the
            // line is printed more than once, the last one counts.
            const auto open = line.rfind('(');
            if (open != std::string::npos) clocks = std::strtoull(line.c_str() + open + 1, nullptr, 10);
        }
    }
    std::cout << "tarno: " << run->stop << " at " << std::hex << run->pc << std::dec << " after " << run->instructions
              << " instructions, " << run->cycles.value_or(0) << " cycles\n";
    // Without the breakpoint or a clock count there is nothing to compare, so this is a failure
    // and not a skip.
    if (s51.timedOut || !atBreakpoint || !clocks) {
        std::cout << "s51 did not reach " << std::hex << run->pc << std::dec << '\n';
        return 1;
    }
    std::cout << "s51:   breakpoint after " << s51Instructions << " instructions, "
              << *clocks / 12 << " cycles\n";
    int status = 0;
    std::cout << "serial: " << printable(run->serial) << '\n';
    if (run->serial != s51Serial) {
        std::cout << "s51's:  " << printable(s51Serial) << '\n';
        status = 1;
    }
    if (!o.expect.empty() && run->serial != unescape(o.expect)) {
        std::cout << "expected: " << o.expect << '\n';
        status = 1;
    }
    const uint64_t bytes = run->serial.size();
    // Each byte sent is counted as one more interrupt, on top of the timer interrupts given with
    // --ticks.
    const uint64_t interrupts = o.ticks + bytes;
    // TARNO stops on a self-loop after executing the jump once, which takes 2 cycles, while s51
    // breaks before executing it. Without this the counts would be 2 apart even in full agreement.
    const int64_t selfLoop = run->stop == "self-loop" ? 2 : 0;
    // Signed throughout, since either simulator may be ahead.
    const int64_t difference = static_cast<int64_t>(run->cycles.value_or(0)) - selfLoop - static_cast<int64_t>(*clocks / 12);
    // With 10 ticks, 5 bytes and 96 cycles a bit: 15 interrupts x 5 + 5 x 96 = 555 cycles allowed
    // either way.
    const int64_t allowed = static_cast<int64_t>(interrupts * (1 + 4) + bytes * o.bitCycles);
    std::cout << "cycles apart: " << difference << " (allowed: up to " << allowed << " for " << interrupts
              << " interrupts and " << bytes << " bytes)\n";
    if (difference > allowed || -difference > allowed) status = 1;
    // An exact distance is checked in addition to the bound above, so it has to lie within what is
    // allowed as well.
    if (o.apart && difference != *o.apart) {
        std::cout << "expected them exactly " << *o.apart << " apart\n";
        status = 1;
    }
    return status;
}

}  // namespace
}  // namespace tarno::conformance

// Parses the options, makes sure that the tools for the chosen command are there, and hands over
// to its function, whose result becomes the exit status.
int main(int argc, char** argv) {
    using namespace tarno::conformance;
    Options o;
    try {
        if (!parse(argc, argv, o)) return usage();
    } catch (const std::exception&) {
        return usage();
    }
    // Answered before the check for --tarno, because the list needs neither simulator.
    if (o.command == "differences") return listDifferences();
    if (o.tools.tarno.empty()) return usage();
    // This command needs the SDCC assembler and linker in place of s51, so it has its own check.
    if (o.command == "timed-directed") {
        for (const char* tool : {"sdas8051", "sdld"})
            if (!onPath(tool)) {
                std::cout << "SKIPPED: " << tool << " is not installed (Debian package sdcc)\n";
                return skipped;
            }
        return runTimedDirected(o.tools.tarno, o.workDir, o.files);
    }
    // The serial command is left out on purpose, since it never starts s51.
    if ((o.command == "random" || o.command == "programs" || o.command == "timed" || o.command == "timed-real") &&
        !onPath(o.tools.s51)) {
        std::cout << "SKIPPED: " << o.tools.s51 << " is not installed (Debian package sdcc-ucsim)\n";
        return skipped;
    }
    if (o.command == "random") return runRandom(o);
    if (o.command == "programs") return runPrograms(o);
    if (o.command == "serial") return runSerial(o);
    if (o.command == "timed") return runTimedRandom(o);
    if (o.command == "timed-real") return runTimedReal(o);
    // Only an unknown command gets this far.
    return usage();
}

/*
 * Checks how command line arguments become a CommandLine, and which of them are refused.
 * parseOptions fills the structure from the arguments, and commandLineError is then asked for an
 * optional error text, so a test can look at the parsed fields even when the line is refused.
 * Plain tests and two parameterised tables cover switches, file names and refusals; the last group
 * covers timed mode and its clock. Tests share no state, since each parses its own arguments.
 */
#include "shell/options.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "console/escape_controls.h"
#include "support/case_names.h"

namespace tarno {
namespace {

// Takes the vector by value so that a test can pass a braced list. The views point into the
// caller's text, so a temporary std::string passed here lives only to the end of the full
// expression.
CommandLine parse(std::vector<std::string_view> args) { return parseOptions(args); }

TEST(Options, NoArgumentsKeepTheDefaults) {
    const CommandLine line = parse({});
    EXPECT_FALSE(line.startup.overlapped);
    EXPECT_FALSE(line.startup.monochrome);
    EXPECT_FALSE(line.startup.fileNamed);
    // The default is a bare extension and not an empty name, so fileNamed is what tells whether a
    // file was given.
    EXPECT_EQ(line.fileName, ".HEX");
    EXPECT_FALSE(commandLineError(line));
}

struct SwitchCase {
    std::string_view argument;
    // The rows below initialise these flags by position; another order here would change what each
    // row expects and still compile.
    bool overlapped, monochrome, hardware, reset, swapCom;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SwitchCase; without it a failure would show the parameter as raw bytes.
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << "switch " << c.argument; }

class SwitchArguments : public testing::TestWithParam<SwitchCase> {};

// Once an argument counts as a switch, the rest of the word is not compared, nor is the letter's
// case: /Mono, /Monitor and -m all set monochrome. All five flags are checked, so a switch that
// set a second one would fail.
TEST_P(SwitchArguments, OnlyTheFirstTwoCharactersDecide) {
    const SwitchCase& c = GetParam();
    const CommandLine line = parse({c.argument});
    EXPECT_EQ(line.startup.overlapped, c.overlapped);
    EXPECT_EQ(line.startup.monochrome, c.monochrome);
    EXPECT_EQ(line.link.hardware, c.hardware);
    EXPECT_EQ(line.link.reset, c.reset);
    EXPECT_EQ(line.link.swapCom, c.swapCom);
    EXPECT_FALSE(line.startup.fileNamed);
    EXPECT_EQ(line.fileName, ".HEX");
}

INSTANTIATE_TEST_SUITE_P(Options, SwitchArguments,
                         testing::Values(SwitchCase{"/overlay", true, false, false, false, false},
                                         SwitchCase{"-O", true, false, false, false, false},
                                         SwitchCase{"/Overlay", true, false, false, false, false},
                                         SwitchCase{"/M", false, true, false, false, false},
                                         SwitchCase{"-m", false, true, false, false, false},
                                         SwitchCase{"/Mono", false, true, false, false, false},
                                         SwitchCase{"/Monitor", false, true, false, false, false},
                                         SwitchCase{"/Hardware:9600", false, false, true, false, false},
                                         SwitchCase{"-h", false, false, true, false, false},
                                         SwitchCase{"/reset", false, false, false, true, false},
                                         SwitchCase{"-S", false, false, false, false, true}),
                         // Both leading characters are tested, so the name keeps them apart.
                         [](const testing::TestParamInfo<SwitchCase>& info) {
                             const std::string_view a = info.param.argument;
                             // GoogleTest needs unique names of letters, digits and underscores.
                             // Each row's argument must have at least one character, because
                             // substr(1) of an empty view throws std::out_of_range.
                             return (a.starts_with('/') ? "slash_" : "dash_") + test::caseName(a.substr(1));
                         });

TEST(Options, HardwareSwitchKeepsItsTextForTheBaudSuffix) {
    const CommandLine line = parse({"/hardware:19200"});
    // The whole argument is kept, switch word and colon included, so a reader of the baud rate has
    // to find the suffix itself.
    EXPECT_EQ(line.link.hardwareArgument, "/hardware:19200");
}

// Each argument fails the switch rule in its own way: -5 has a digit after the dash, /-q has a
// second mark there, and -z.hex has a letter but also a dot.
TEST(Options, OddArgumentsAreFileNames) {
    // Without a letter after the dash or slash, or with a dot or slash after it, no switch.
    for (std::string_view arg : {"/", "-", "M", "prog.hex", "", "/prog.hex", "-z.hex", "-5", "/-q"}) {
        const CommandLine line = parse({arg});
        EXPECT_TRUE(line.startup.fileNamed) << arg;
        EXPECT_EQ(line.fileName, arg);
        EXPECT_FALSE(line.startup.monochrome) << arg;
        EXPECT_FALSE(line.startup.overlapped) << arg;
        EXPECT_FALSE(commandLineError(line)) << arg;
    }
}

// What the screen cannot take is refused in one line, each argument named
// as typed and escaped, before anything starts; the argument of a batch
// mode option goes with it rather than naming the file.
struct RefusalCase {
    const char* name;
    std::vector<std::string_view> args;
    std::string_view error;
};

// Writes only the name, which keeps the control bytes held by some rows out of the printed
// parameter.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class RefusedArguments : public testing::TestWithParam<RefusalCase> {};

TEST_P(RefusedArguments, AreNamedInOneLine) {
    const RefusalCase& c = GetParam();
    const CommandLine line = parse(c.args);
    const auto error = commandLineError(line);
    // ASSERT ends the test here, since dereferencing an empty optional below would be undefined.
    ASSERT_TRUE(error);
    // As main writes it to standard error.
    EXPECT_EQ(escapeControlsInLines(*error), c.error);
    // A refused argument must not become the file name: in the row with prog.hex before /Q, the
    // switch would win as the last name if it were taken for one.
    EXPECT_TRUE(line.fileName == "prog.hex" || line.fileName == initialFileName) << line.fileName;
}

// Problems are joined by semicolons in the order typed, behind one "tarno: " and before one
// newline. In EveryOneInOneLine the 5 belongs to --max, so it is not reported by itself.
// --xtal=12M is unknown because the value has to be a separate argument.
INSTANTIATE_TEST_SUITE_P(
    Options, RefusedArguments,
    testing::Values(
        RefusalCase{"UnknownLongOption", {"--frobnicate", "prog.hex"}, "tarno: unknown option --frobnicate\n"},
        RefusalCase{"LongOptionWithItsValue", {"prog.hex", "--xtal=12M"}, "tarno: unknown option --xtal=12M\n"},
        RefusalCase{"NearlyAnOption", {"--batch-not", "prog.hex"}, "tarno: unknown option --batch-not\n"},
        RefusalCase{"DoubleDashAlone", {"--", "prog.hex"}, "tarno: unknown option --\n"},
        RefusalCase{"UnknownSwitchNotASecondFile", {"prog.hex", "/Q"}, "tarno: unknown switch /Q\n"},
        RefusalCase{"UnknownSwitchWithADash", {"-Z", "prog.hex"}, "tarno: unknown switch -Z\n"},
        RefusalCase{"UnknownWordSwitch", {"-quiet", "prog.hex"}, "tarno: unknown switch -quiet\n"},
        RefusalCase{"UnknownSwitchWithAValue", {"/Q:5", "prog.hex"}, "tarno: unknown switch /Q:5\n"},
        RefusalCase{"BatchOptionAndItsValue",
                    {"--watch", "internal:30:w", "prog.hex"},
                    "tarno: --watch is an option of batch mode (--batch)\n"},
        RefusalCase{"BatchSwitchOption",
                    {"--json", "prog.hex"},
                    "tarno: --json is an option of batch mode (--batch)\n"},
        RefusalCase{"PinsAreBatchModes",
                    {"--timed", "--pins", "pins.txt", "prog.hex"},
                    "tarno: --pins is an option of batch mode (--batch)\n"},
        RefusalCase{"EveryOneInOneLine",
                    {"--max", "5", "--frobnicate", "/Q", "prog.hex", "--json"},
                    "tarno: --max is an option of batch mode (--batch); unknown option --frobnicate; unknown switch "
                    "/Q; --json is an option of batch mode (--batch)\n"},
        RefusalCase{"ControlBytesEscaped", {"--\x1b[2J\x07", "prog.hex"}, "tarno: unknown option --\\x1B[2J\\x07\n"},
        RefusalCase{"ClockWithoutTimedMode",
                    {"--xtal", "12M", "prog.hex"},
                    "tarno: --xtal belongs to timed mode: add --timed\n"},
        RefusalCase{"BadClockEscaped",
                    {"--timed", "--xtal", "\x1b]0;x", "prog.hex"},
                    "tarno: --xtal needs a clock in hertz from 1000 to 100000000, such as 11059200, 12M or 11.0592M, "
                    "not \"\\x1B]0;x\"\n"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// Absolute paths begin with "/" and a letter; without the rule they would be
// taken as /H, /M, /S or /R switches and the file never loaded.
TEST(Options, AbsolutePathsAreFileNamesNotSwitches) {
    // /opt/d has no dot, so the second slash alone makes it a path.
    for (std::string_view arg : {"/home/user/prog.hex", "/mnt/a.hex", "/srv/b.hex", "/root/c.hex", "/opt/d"}) {
        const CommandLine line = parse({arg});
        EXPECT_TRUE(line.startup.fileNamed) << arg;
        EXPECT_EQ(line.fileName, arg);
        EXPECT_FALSE(line.startup.monochrome || line.link.hardware || line.link.swapCom || line.link.reset) << arg;
    }
    // The counterpart: a colon does not turn a switch into a path.
    EXPECT_TRUE(parse({"/Hardware:9600"}).link.hardware);
}

TEST(Options, TheLastFileNameWinsInAnyOrder) {
    const CommandLine line = parse({"PROG.HEX", "/m", "OTHER.HEX"});
    EXPECT_TRUE(line.startup.fileNamed);
    EXPECT_TRUE(line.startup.monochrome);
    EXPECT_EQ(line.fileName, "OTHER.HEX");

    const CommandLine switchesFirst = parse({"-o", "/M", "A.HEX"});
    EXPECT_TRUE(switchesFirst.startup.overlapped);
    EXPECT_TRUE(switchesFirst.startup.monochrome);
    EXPECT_EQ(switchesFirst.fileName, "A.HEX");
}

TEST(Options, FileNamesOfAnyLengthAPathCanHaveAreAccepted) {
    // 50 characters were once refused; a deep build folder's path is longer still.
    for (const std::size_t length : {std::size_t{49}, std::size_t{50}, std::size_t{300}, maxFileNameBytes}) {
        // The temporary string lasts until the whole expression is done, so the error is asked for
        // within it.
        EXPECT_FALSE(commandLineError(parse({std::string(length, 'a')}))) << length;
    }
    // PATH_MAX counts the terminating null byte, so the longest name is one byte shorter.
    EXPECT_EQ(maxFileNameBytes + 1, static_cast<std::size_t>(PATH_MAX));
}

TEST(Options, ANameLongerThanAnyPathIsRefusedWithItsLengthNotItsText) {
    const std::string tooLong(maxFileNameBytes + 1, 'b');
    const auto error = commandLineError(parse({tooLong}));
    ASSERT_TRUE(error);
    // The numbers are written out for a PATH_MAX of 4096, as on Linux: 4095 bytes fit, and tooLong
    // has one more.
    EXPECT_EQ(*error, "tarno: the file name is 4096 bytes long; a path has at most 4095\n");
}

// Length is judged on the name that remains after parsing, not on each argument as it is read, so
// a later short name clears an overlong one.
TEST(Options, OnlyTheLastNameHasToFit) {
    const std::string tooLong(maxFileNameBytes + 1, 'c');
    EXPECT_FALSE(commandLineError(parse({tooLong, "short.hex"})));
    EXPECT_TRUE(commandLineError(parse({"short.hex", tooLong})));
}

}  // namespace
}  // namespace tarno

namespace tarno {
namespace {

TEST(TimedOptions, TheLongOptionIsTheSwitch) {
    // In the third list --xtal comes before --timed, so whether the clock has its timed mode can
    // be decided only after all arguments are read.
    for (const std::vector<std::string_view>& args : std::vector<std::vector<std::string_view>>{
             {"--timed", "tick.ihx"},
             {"tick.ihx", "--timed", "--xtal", "12M"},
             {"--xtal", "12M", "--timed", "tick.ihx"}}) {
        const CommandLine line = parseOptions(args);
        EXPECT_TRUE(line.startup.timed) << args[0];
        EXPECT_EQ(line.fileName, "tick.ihx") << args[0];
        EXPECT_EQ(commandLineError(line), std::nullopt) << args[0];
    }
    // The M suffix multiplies by a million, and -t serves as well as --timed.
    EXPECT_EQ(parseOptions(std::vector<std::string_view>{"--xtal", "12M", "-t"}).startup.xtalHz, 12'000'000u);
}

TEST(TimedOptions, SwitchAndClockOnTheScreen) {
    CommandLine line = parseOptions(std::vector<std::string_view>{"/Timed", "--xtal", "12M", "prog.hex"});
    EXPECT_TRUE(line.startup.timed);
    EXPECT_EQ(line.startup.xtalHz, 12'000'000u);
    EXPECT_EQ(line.fileName, "prog.hex");
    EXPECT_EQ(commandLineError(line), std::nullopt);
    // The assignment replaces the whole structure, so the 12 MHz set above does not carry over and
    // the default clock shows.
    line = parseOptions(std::vector<std::string_view>{"-t", "prog.hex"});
    EXPECT_TRUE(line.startup.timed);
    EXPECT_EQ(line.startup.xtalHz, 11'059'200u);
    line = parseOptions(std::vector<std::string_view>{"prog.hex"});
    EXPECT_FALSE(line.startup.timed);
}

TEST(TimedOptions, BadClockAndHardwareAreRefused) {
    CommandLine line = parseOptions(std::vector<std::string_view>{"/T", "--xtal", "fast", "prog.hex"});
    ASSERT_TRUE(commandLineError(line));
    // Only the start of the message is compared here; the BadClockEscaped row holds its full text.
    EXPECT_NE(commandLineError(line)->find("--xtal needs a clock in hertz"), std::string::npos);
    // With --xtal as the last argument there is no value to read, which must give an error too.
    line = parseOptions(std::vector<std::string_view>{"/T", "--xtal"});
    EXPECT_TRUE(commandLineError(line));
    // Each switch is valid alone; the combination is what commandLineError refuses.
    line = parseOptions(std::vector<std::string_view>{"/T", "/H", "prog.hex"});
    ASSERT_TRUE(commandLineError(line));
    EXPECT_EQ(*commandLineError(line),
              "tarno: timed mode and hardware emulation exclude each other: the target's own timers keep its time\n");
}

}  // namespace
}  // namespace tarno

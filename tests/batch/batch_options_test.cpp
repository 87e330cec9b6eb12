/*
 * Checks what batch mode's argument parser makes of a command line: either a set of options or an
 * error text, with no program run. Each test hands a list of arguments to parseBatchOptions,
 * directly or through a small helper, and looks at the fields of the result or at the exact words
 * of the error. The files named are not created here, so a line is judged by its form alone. One
 * test also holds the usage text, the table of batch-only options and the screen's own parser
 * against each other, so an option changed in one of them has to be changed in the others.
 */
#include "batch/batch_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "console/escape_controls.h"
#include "io/line_rates.h"

namespace tarno {
namespace {

// Lets a test write its arguments as a braced list. The list holds views, so a string built at run
// time must be a named variable that outlives the call; literals last anyway.
BatchParse parse(std::vector<std::string_view> args) { return parseBatchOptions(args); }

// Pins the defaults. A maxInstructions of 0 stands for no limit, which cannot clash with a limit
// the user gave, because --max 0 is refused as bad usage.
TEST(BatchOptions, FileAloneRunsWithoutLimits) {
    const BatchParse result = parse({"--batch", "prog.hex"});
    ASSERT_TRUE(result.options) << result.error;
    EXPECT_EQ(result.options->fileName, "prog.hex");
    EXPECT_FALSE(result.options->overlapped);
    EXPECT_EQ(result.options->maxInstructions, 0u);
    EXPECT_TRUE(result.options->breakpoints.empty());
    EXPECT_TRUE(result.options->dumps.empty());
    EXPECT_FALSE(result.options->json);
}

TEST(BatchOptions, EverythingTogetherInAnyOrder) {
    // The file name and --batch stand in the middle of the options on purpose: no position is
    // special. Addresses and lengths are hexadecimal, with or without 0x and in either case, while
    // --max is decimal.
    const BatchParse result =
        parse({"--json", "--break", "1f", "prog.hex", "--max", "18446744073709551615", "--batch",
               "--break", "0x0100", "--dump", "data:0:10000", "--dump", "internal:0:80", "/Overlay",
               "-m", "/Hardware:9600", "-r", "/s"});
    ASSERT_TRUE(result.options) << result.error;
    const BatchOptions& o = *result.options;
    EXPECT_EQ(o.fileName, "prog.hex");
    EXPECT_TRUE(o.overlapped);
    EXPECT_TRUE(o.json);
    // The largest 64-bit value, 2^64 - 1, is still taken; one more is among the refused cases of
    // BadUsage.
    EXPECT_EQ(o.maxInstructions, 18446744073709551615u);
    EXPECT_EQ(o.breakpoints, (std::vector<uint16_t>{0x001F, 0x0100}));
    ASSERT_EQ(o.dumps.size(), 2u);
    EXPECT_EQ(o.dumps[0].key, "data:0:10000");
    EXPECT_EQ(o.dumps[0].space, DumpSpace::Data);
    EXPECT_EQ(o.dumps[0].address, 0x0000);
    // Hexadecimal 10000 is 65536 bytes, the whole of a 64K space. That is one more than 16 bits
    // can hold, so the length needs a wider type than the address.
    EXPECT_EQ(o.dumps[0].length, 0x10000u);
    EXPECT_EQ(o.dumps[1].space, DumpSpace::Internal);
    EXPECT_EQ(o.dumps[1].length, 0x80u);
}

TEST(BatchOptions, SwitchesAndFileNames) {
    struct Case {
        std::string_view arg;
        bool overlapped;
        std::string_view fileName;  // empty: the argument is a switch
    };
    // A switch may start with / or -, in any case, as a letter or a whole word. An argument that
    // merely begins like one, such as /home/user/prog.hex, has to stay a file name.
    const Case cases[] = {
        {"-o", true, ""},
        {"/overlay", true, ""},
        {"-O", true, ""},
        {"/Mono", false, ""},
        {"-Swapcom", false, ""},
        {"/X.hex", false, "/X.hex"},                 // a dot after the letter: a file
        {"-z.hex", false, "-z.hex"},
        {"/home/user/prog.hex", false, "/home/user/prog.hex"},  // a path, not /H
        {"/srv/prog.hex", false, "/srv/prog.hex"},
    };
    for (const Case& c : cases) {
        std::vector<std::string_view> args{"--batch", c.arg};
        // Only a switch needs a file beside it. Adding prog.hex to an argument that is itself a
        // file would make two files, which is bad usage.
        if (c.fileName.empty()) args.push_back("prog.hex");
        const BatchParse result = parseBatchOptions(args);
        ASSERT_TRUE(result.options) << c.arg << ": " << result.error;
        EXPECT_EQ(result.options->overlapped, c.overlapped) << c.arg;
        EXPECT_EQ(result.options->fileName, c.fileName.empty() ? "prog.hex" : c.fileName) << c.arg;
    }
}

TEST(BatchOptions, BadUsage) {
    // Many cases sit just past a limit: --break 10000 is hexadecimal, one above FFFF; A==100 does
    // not fit a byte; --trace-last 1000001 is one above the largest count taken. Others are good
    // alone and wrong together, such as --trace with --trace-last, or --baud with no device on the
    // serial port.
    const std::vector<std::vector<std::string_view>> cases = {
        {},
        {"--batch"},
        {"--batch", "--json", "/O"},
        {"--batch", "a.hex", "b.hex"},
        {"--batch", "p.hex", "--frobnicate"},
        {"--batch", "p.hex", "--max=5"},
        {"--batch", "p.hex", "--max"},
        {"--batch", "p.hex", "--max", "0"},
        {"--batch", "p.hex", "--max", "-1"},
        {"--batch", "p.hex", "--max", "12x"},
        {"--batch", "p.hex", "--max", ""},
        {"--batch", "p.hex", "--max", "18446744073709551616"},
        {"--batch", "p.hex", "--break"},
        {"--batch", "p.hex", "--break", "10000"},
        {"--batch", "p.hex", "--break", "G1"},
        {"--batch", "p.hex", "--break", "0x"},
        {"--batch", "p.hex", "--break", "10:R9==1"},
        {"--batch", "p.hex", "--break", "10:A==100"},
        {"--batch", "p.hex", "--break", "10#0"},
        {"--batch", "p.hex", "--watch"},
        {"--batch", "p.hex", "--watch", "internal:100"},
        {"--batch", "p.hex", "--watch", "code:10"},
        {"--batch", "p.hex", "--watch", "sfr:10"},
        {"--batch", "p.hex", "--watch", "data:10:x"},
        {"--batch", "p.hex", "--dump"},
        {"--batch", "p.hex", "--dump", "data:10"},
        {"--batch", "p.hex", "--dump", "code:0:1"},
        {"--batch", "p.hex", "--dump", "Data:0:1"},
        {"--batch", "p.hex", "--dump", "data:0:10001"},
        {"--batch", "p.hex", "--dump", "data:10000:1"},
        {"--batch", "p.hex", "--dump", "data::1"},
        {"--batch", "p.hex", "--dump", "data:0:"},
        {"--batch", "p.hex", "--dump", "data:0:1:2"},
        {"--batch", "p.hex", "--dump", "data:0:-1"},
        {"--batch", "p.hex", "--trace-last"},
        {"--batch", "p.hex", "--trace-last", "0"},
        {"--batch", "p.hex", "--trace-last", "1000001"},
        {"--batch", "p.hex", "--trace", "--trace-last", "3"},
        {"--batch", "p.hex", "--com1", "/dev/x", "--baud"},
        {"--batch", "p.hex", "--com1", "/dev/x", "--baud", "9601"},
        {"--batch", "p.hex", "--com1", "/dev/x", "--baud", "23040"},
        {"--batch", "p.hex", "--com1", "/dev/x", "--baud", "150"},
        {"--batch", "p.hex", "--com1", "/dev/x", "--baud", "0"},
        {"--batch", "p.hex", "--com1", "/dev/x", "--baud", "fast"},
        {"--batch", "p.hex", "--com1", "/dev/x", "--baud", "4294977296"},
        {"--batch", "p.hex", "--baud", "9600"},
        {"--batch", "p.hex", "/S", "--com1", "/dev/x", "--baud", "9600"},
        {"--batch", "p.hex", "/H:9601"},
        {"--batch", "p.hex", "/H9600"},
        {"--batch", "p.hex", "/Hardware=23040"},
    };
    for (const auto& args : cases) {
        std::string line;
        for (auto a : args) line += std::string(a) + " ";
        const BatchParse result = parseBatchOptions(args);
        // A refusal has two halves, no options and a text to show. A case that gave only the first
        // would leave the user without a reason.
        EXPECT_FALSE(result.options) << line;
        EXPECT_FALSE(result.error.empty()) << line;
    }
}

TEST(BatchOptions, AnUnknownSwitchIsNamedAsOneNotAsASecondFile) {
    // The switch comes after the file, before it, and with no file at all. The last shows that the
    // unknown switch is reported ahead of the missing file name.
    for (const std::vector<std::string_view>& args : std::vector<std::vector<std::string_view>>{
             {"--batch", "p.hex", "/Q"}, {"--batch", "/Q", "p.hex"}, {"/Q", "--batch"}}) {
        const BatchParse result = parseBatchOptions(args);
        EXPECT_FALSE(result.options);
        EXPECT_EQ(result.error, "unknown switch /Q");
    }
    // The line is escaped where batch mode writes it to standard error.
    EXPECT_EQ(escapeControls(parse({"--batch", "p.hex", "--\x1b[2J"}).error), "unknown option --\\x1B[2J");
}

// The screen refuses batch mode's options by name, with the argument each
// takes: the table it reads holds every one of them and no other.
TEST(BatchOptions, TheScreenKnowsEveryBatchOption) {
    // The usage text serves as the list of batch mode's options, so a new option documented there
    // is checked without touching this test.
    const std::string usage(batchUsage);
    std::vector<std::string> named;
    for (std::size_t at = usage.find("--"); at != std::string::npos; at = usage.find("--", at + 2)) {
        std::size_t end = at + 2;
        // A name runs over lower-case letters, digits and hyphens, so --trace-last is kept whole
        // and a following space or bracket ends it. The cast is needed because the character
        // functions are undefined for negative char values.
        while (end < usage.size() && (std::islower(static_cast<unsigned char>(usage[end])) || usage[end] == '-' ||
                                      std::isdigit(static_cast<unsigned char>(usage[end]))))
            ++end;
        named.push_back(usage.substr(at, end - at));
    }
    for (const std::string& name : named) {
        if (name == "--batch") continue;
        // A value and a file follow the name, so an option that takes an argument finds one.
        const std::vector<std::string_view> args{name, "value", "prog.hex"};
        const CommandLine line = parseOptions(args);
        // An option that the screen takes too is not refused and passes here. What fails is a
        // refusal of another kind, meaning the screen does not know the name as batch mode's.
        for (const RefusedArgument& refused : line.refused)
            EXPECT_EQ(refused.kind, RefusedArgument::Kind::BatchOption) << name << " is unknown on the screen";
    }
    for (const BatchOnlyOption& option : batchOnlyOptions) {
        EXPECT_NE(std::find(named.begin(), named.end(), option.name), named.end())
            << option.name << " is not in batch mode's usage";
        // With the option last on the line, one that takes a value must complain that it needs it,
        // and one that takes none must not. This checks takesValue against the real parser.
        const BatchParse alone = parse({"--batch", "p.hex", option.name});
        EXPECT_NE(alone.error.find("unknown option"), 0u) << option.name;
        EXPECT_EQ(alone.error.find(" needs ") != std::string::npos, option.takesValue)
            << option.name << ": " << alone.error;
    }
}

// Timed mode takes watchpoints and conditions as untimed mode does: the
// watched run keeps the timers.
TEST(BatchOptions, WatchpointsAndConditionsAreTakenInTimedMode) {
    struct Case {
        std::vector<std::string_view> args;
        // The written form is normalised: an address given as 10 comes back as 0010.
        std::string_view taken;  // as written back
    };
    const Case cases[] = {
        {{"--batch", "p.hex", "--timed", "--watch", "internal:30:w"}, "internal:30:w"},
        {{"--batch", "p.hex", "--break", "10:A==00", "--timed"}, "0010:A==00"},
        {{"--batch", "p.hex", "--break", "000B#3", "--timed"}, "000B#3"},
    };
    for (const Case& c : cases) {
        const BatchParse parsed = parseBatchOptions(c.args);
        ASSERT_TRUE(parsed.options) << c.args[3] << ": " << parsed.error;
        EXPECT_TRUE(parsed.options->timed);
        const StopConditions& conditions = parsed.options->stopConditions;
        // Everything taken is joined into one text, so a condition that was lost, doubled or
        // misread makes the comparison fail.
        std::string taken;
        for (const Watchpoint& w : conditions.watchpoints) taken += watchpointText(w);
        for (const BreakpointCondition& b : conditions.breakpoints) taken += conditionText(b);
        EXPECT_EQ(taken, c.taken) << c.args[3];
    }
}

TEST(BatchOptions, BaudSetsTheSerialDevicesRateToAnyRateOfTheSerialSetUp) {
    // Without --baud the rate is 9600.
    EXPECT_EQ(parse({"--batch", "p.hex", "--com1", "/dev/x"}).options->serialBaud, 9600u);
    for (const uint32_t rate : standardLineRates) {
        const std::string text = std::to_string(rate);
        // Here --baud comes before the port it applies to, so the parser cannot demand the port at
        // the moment it reads the rate.
        const BatchParse result = parse({"--batch", "p.hex", "--baud", text, "--com1", "/dev/x"});
        ASSERT_TRUE(result.options) << text << ": " << result.error;
        EXPECT_EQ(result.options->serialBaud, rate);
    }
    // With /Swapcom the serial port's own port is COM2.
    const BatchParse swapped = parse({"--batch", "p.hex", "/S", "--com2", "pty", "--baud", "300"});
    ASSERT_TRUE(swapped.options) << swapped.error;
    EXPECT_EQ(swapped.options->serialBaud, 300u);
    EXPECT_TRUE(parse({"--batch", "p.hex", "/H=9600"}).options) << "= stands for :";
}

TEST(BatchOptions, BadBaudNamesTheRatesTakenOrThePortItNeeds) {
    EXPECT_EQ(parse({"--batch", "p.hex", "--com1", "pty", "--baud", "23040"}).error,
              "--baud needs one of the rates 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 28800, 38400, "
              "57600 or 115200, not \"23040\"");
    // /S moves the serial port to COM2, so a device on COM1 does not count and the message asks
    // for --com2.
    EXPECT_EQ(parse({"--batch", "p.hex", "/S", "--com1", "pty", "--baud", "9600"}).error,
              "--baud sets the rate of the serial port's device: name it with --com2");
}

TEST(BatchOptions, TraceOrTheLastLinesOfOne) {
    const BatchParse all = parse({"--batch", "p.hex", "--trace"});
    ASSERT_TRUE(all.options) << all.error;
    EXPECT_TRUE(all.options->trace);
    // The two ways of tracing use separate fields: traceLast is 0 for a full trace, and trace
    // stays false when only the last lines are wanted.
    EXPECT_EQ(all.options->traceLast, 0u);
    const BatchParse last = parse({"--trace-last", "1000000", "--batch", "p.hex"});
    ASSERT_TRUE(last.options) << last.error;
    EXPECT_FALSE(last.options->trace);
    EXPECT_EQ(last.options->traceLast, 1000000u);
    EXPECT_FALSE(parse({"--batch", "p.hex"}).options->trace);
}

TEST(BatchOptions, DumpPastTheEndOfItsSpaceIsBadUsageNamingTheRange) {
    // Start and length are hexadecimal and are checked together: internal:FF:2 would need FF and
    // 100, and the last byte is FF. A length of 0 does not excuse a start outside the space, as
    // internal:100:0 shows.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"internal:1FF:2", "internal memory, which spans 00-FF"},
        {"internal:FF:2", "internal memory, which spans 00-FF"},
        {"internal:0:101", "internal memory, which spans 00-FF"},
        {"internal:100:0", "internal memory, which spans 00-FF"},
        {"data:FFFF:2", "data memory, which spans 0000-FFFF"},
        {"program:1:10000", "program memory, which spans 0000-FFFF"},
    };
    for (const auto& [dump, range] : cases) {
        const BatchParse result = parse({"--batch", "p.hex", "--dump", dump});
        EXPECT_FALSE(result.options) << dump;
        EXPECT_EQ(result.error, "--dump \"" + std::string(dump) + "\" runs past the end of " + std::string(range));
    }
    // The same limits from the inside: one byte at the last address, and a length that covers the
    // space exactly, such as 100 (256 bytes) from 0.
    for (std::string_view dump : {"internal:FF:1", "internal:0:100", "data:FFFF:1", "program:0:10000"})
        EXPECT_TRUE(parse({"--batch", "p.hex", "--dump", dump}).options) << dump;
}

}  // namespace
}  // namespace tarno

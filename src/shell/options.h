#pragma once
#include <array>
#include <climits>
#include <cstdint>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/com_options.h"

namespace tarno {

// The switches that start-up applies.
struct StartupOptions {
    bool overlapped = false;
    bool monochrome = false;
    bool fileNamed = false;
    // /Timed: machine cycles, timers and interrupts, at the clock of --xtal.
    bool timed = false;
    uint32_t xtalHz = 11'059'200;
};

// /Hardware, /Reset and /Swapcom as given; the hardware link interprets them
// (the baud suffix of /Hardware stays in the argument's text for it).
struct LinkSwitches {
    bool hardware = false;
    std::string hardwareArgument;
    bool reset = false;
    bool swapCom = false;
};

// The longest path the system opens: PATH_MAX counts its closing zero byte.
inline constexpr std::size_t maxFileNameBytes = PATH_MAX - 1;
inline constexpr std::string_view initialFileName = ".HEX";

// An argument on the screen's command line that it cannot take, as typed.
struct RefusedArgument {
    enum class Kind : uint8_t { UnknownOption, UnknownSwitch, BatchOption };
    Kind kind;
    std::string text;
};

// The long options of batch mode alone, and whether each takes the argument
// after it: on the screen each is refused as batch mode's, its argument with it.
struct BatchOnlyOption {
    std::string_view name;
    bool takesValue;
};
inline constexpr std::array<BatchOnlyOption, 14> batchOnlyOptions{{
    {"--max", true},
    {"--break", true},
    {"--watch", true},
    {"--dump", true},
    {"--json", false},
    {"--history", false},
    {"--trace", false},
    {"--trace-last", true},
    {"--baud", true},
    {"--timeout", true},
    {"--exit-on", true},
    {"--stdin", true},
    {"--stdout", true},
    {"--pins", true},
}};

struct CommandLine {
    StartupOptions startup;
    LinkSwitches link;
    ComDevicePaths com;
    std::string comError;  // an option --com1 or --com2 without its device
    std::string xtalError;  // an --xtal without a clock that can be used
    bool xtalGiven = false;
    std::vector<RefusedArgument> refused;  // in the order given
    std::string fileName{initialFileName};
    std::string symbolsFile;   // --symbols FILE; empty: the files beside the program
    bool symbolsMissing = false;  // --symbols without its file
};

// The upper-cased letter of a start-up switch (M, O, H, R, S or T after "-" or
// "/"), or nothing when the argument names a file. A "/" argument with a
// further "/" in it is a path such as /home/user/prog.hex, not a switch.
std::optional<char> startupSwitch(std::string_view arg);

// Whether an argument that is no start-up switch has a switch's form, so that
// it is refused rather than taken as a file: "-" or "/" and a letter, with
// no "/" or "." after them (/Q, -quiet, /Q:1; not /prog.hex, -, /home/a).
bool looksLikeSwitch(std::string_view arg);

// Arguments after the program name, in any order. Only the first two
// characters of a switch count; any other argument that begins with "--" or
// has a switch's form is refused (commandLineError tells), and every other
// one names the file, the last name given winning.
CommandLine parseOptions(std::span<const std::string_view> args);

// Why the command line cannot be used, if it cannot, in one line: every
// argument refused, named as typed (escaped); an --xtal without timed mode;
// the file name must be a path the system could open, at most
// maxFileNameBytes long.
std::optional<std::string> commandLineError(const CommandLine& commandLine);

// The texts of --help and --version. Batch mode's own usage lines, which it
// also gives with its errors, stand between the screen's and the last line.
std::string usageText(std::string_view batchUsage);
std::string versionText();

}  // namespace tarno

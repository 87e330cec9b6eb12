#pragma once
#include <climits>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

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

struct CommandLine {
    StartupOptions startup;
    LinkSwitches link;
    ComDevicePaths com;
    std::string comError;  // an option --com1 or --com2 without its device
    std::string xtalError;  // an --xtal without a clock that can be used
    std::string fileName{initialFileName};
    std::string symbolsFile;   // --symbols FILE; empty: the files beside the program
    bool symbolsMissing = false;  // --symbols without its file
};

// The upper-cased letter of a start-up switch (M, O, H, R, S or T after "-" or
// "/"), or nothing when the argument names a file. A "/" argument with a
// further "/" in it is a path such as /home/user/prog.hex, not a switch.
std::optional<char> startupSwitch(std::string_view arg);

// Arguments after the program name, in any order. Only the first two
// characters of a switch count; anything that is not a switch names the file,
// and the last name given wins. No argument is ever rejected here.
CommandLine parseOptions(std::span<const std::string_view> args);

// Why the command line cannot be used, if it cannot: the file name must be a
// path the system could open, at most maxFileNameBytes long.
std::optional<std::string> commandLineError(const CommandLine& commandLine);

// The texts of --help and --version. Batch mode's own usage lines, which it
// also gives with its errors, stand between the screen's and the last line.
std::string usageText(std::string_view batchUsage);
std::string versionText();

}  // namespace tarno

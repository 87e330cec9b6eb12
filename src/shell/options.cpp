/*
 * Turns the command-line arguments into one CommandLine value and words the reason when that value
 * cannot be used. parseOptions goes through the arguments once and does not stop at a bad one: it
 * notes the problem in the result and goes on. commandLineError reads those notes afterwards,
 * together with the rules that join several options, so it has to be asked before the result is
 * acted on. The two switch tests work as a pair, the second deciding only what the first has
 * turned down.
 */
#include "shell/options.h"

#include "console/keys.h"
#include "version.h"
#include "shell/clock_option.h"

namespace tarno {

// Only the second character picks the switch, in either case: "/h:9600" and "-Hardware" both give
// 'H'. "--timed" gives nothing, as its second character is no letter.
std::optional<char> startupSwitch(std::string_view arg) {
    if (arg.size() < 2 || (arg[0] != '-' && arg[0] != '/')) return std::nullopt;
    // The search starts at 1 so that the leading "/" does not count. Arguments with "-" skip this
    // test.
    if (arg[0] == '/' && arg.find('/', 1) != std::string_view::npos) return std::nullopt;
    // Through unsigned char first, so that a byte above 127 does not turn negative where char is
    // signed.
    const auto letter = static_cast<char>(upperCaseKey(static_cast<unsigned char>(arg[1])));
    if (letter == 'M' || letter == 'O' || letter == 'H' || letter == 'R' || letter == 'S' ||
        letter == 'T')
        return letter;
    return std::nullopt;
}

bool looksLikeSwitch(std::string_view arg) {
    if (arg.size() < 2 || (arg[0] != '-' && arg[0] != '/')) return false;
    const auto letter = static_cast<unsigned char>(arg[1]);
    const bool isLetter = (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z');
    return isLetter && arg.find_first_of("/.", 1) == std::string_view::npos;
}

namespace {

// The name must match whole, so "--max=5" is not found here and ends as an unknown option. The
// pointer is into a constant table and stays valid; null means no match.
const BatchOnlyOption* batchOnlyOption(std::string_view arg) {
    for (const BatchOnlyOption& option : batchOnlyOptions) {
        if (option.name == arg) return &option;
    }
    return nullptr;
}

std::string refusalText(const RefusedArgument& refused) {
    // Escaped where the line is written, as every message from input is.
    const std::string& shown = refused.text;
    switch (refused.kind) {
        case RefusedArgument::Kind::UnknownOption: return "unknown option " + shown;
        case RefusedArgument::Kind::UnknownSwitch: return "unknown switch " + shown;
        case RefusedArgument::Kind::BatchOption: return shown + " is an option of batch mode (--batch)";
    }
    return shown;
}

}  // namespace

// The order of the tests matters: options that take a value step i past it, so the value is not
// examined as an argument itself. An error once noted stays, even if the same option follows in
// good form.
CommandLine parseOptions(std::span<const std::string_view> args) {
    CommandLine result;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        const ComOptionTake com = takeComOption(args, i, result.com);
        if (com == ComOptionTake::MissingPath) result.comError = std::string(arg) + " needs a device path or pty";
        if (com != ComOptionTake::NotComOption) continue;
        if (arg == "--symbols") {
            // Whatever comes next is the file, even if it begins with "--".
            if (i + 1 < args.size()) result.symbolsFile = std::string(args[++i]);
            else result.symbolsMissing = true;
            continue;
        }
        if (arg == "--xtal") {
            // As the last argument, --xtal hands parseXtal an empty text, which is judged like any
            // other.
            const std::string_view text = i + 1 < args.size() ? args[++i] : std::string_view{};
            const auto hertz = parseXtal(text);
            if (hertz) result.startup.xtalHz = *hertz;
            else result.xtalError = xtalError(text);
            // Set for a bad value too. Whether timed mode is on is asked after the whole pass, so
            // "--xtal 12M /T" and "/T --xtal 12M" come out alike.
            result.xtalGiven = true;
            continue;
        }
        if (arg == "--timed") {
            result.startup.timed = true;
            continue;
        }
        if (const BatchOnlyOption* batch = batchOnlyOption(arg)) {
            result.refused.push_back({RefusedArgument::Kind::BatchOption, std::string(arg)});
            // Its argument is no file name.
            if (batch->takesValue && i + 1 < args.size()) ++i;
            continue;
        }
        // Has to follow the known long options and precede the switch below, where "--foo" would
        // pass both switch tests and become the file name.
        if (arg.starts_with("--")) {
            result.refused.push_back({RefusedArgument::Kind::UnknownOption, std::string(arg)});
            continue;
        }
        // The zero character stands for "no start-up switch" and leads to default.
        switch (startupSwitch(arg).value_or('\0')) {
        case 'M': result.startup.monochrome = true; break;
        case 'O': result.startup.overlapped = true; break;
        case 'H':
            result.link.hardware = true;
            result.link.hardwareArgument = std::string(arg);
            break;
        case 'R': result.link.reset = true; break;
        case 'S': result.link.swapCom = true; break;
        case 'T': result.startup.timed = true; break;
        default:
            if (looksLikeSwitch(arg)) {
                result.refused.push_back({RefusedArgument::Kind::UnknownSwitch, std::string(arg)});
                break;
            }
            // Tells a name that was given from the initial one, since fileName is never empty by
            // default.
            result.startup.fileNamed = true;
            result.fileName = std::string(arg);
        }
    }
    return result;
}

// The first check that fails gives the whole message; only refused arguments are gathered, as in
// "tarno: unknown switch /Q; --max is an option of batch mode (--batch)".
std::optional<std::string> commandLineError(const CommandLine& commandLine) {
    if (!commandLine.refused.empty()) {
        std::string line = "tarno: ";
        for (std::size_t i = 0; i < commandLine.refused.size(); ++i) {
            if (i != 0) line += "; ";
            line += refusalText(commandLine.refused[i]);
        }
        return line + "\n";
    }
    if (!commandLine.comError.empty()) return "tarno: " + commandLine.comError + "\n";
    if (commandLine.symbolsMissing) return "tarno: --symbols needs a file\n";
    if (!commandLine.xtalError.empty()) return "tarno: " + commandLine.xtalError + "\n";
    if (commandLine.xtalGiven && !commandLine.startup.timed) return "tarno: " + timedOnlyError("--xtal") + "\n";
    if (commandLine.startup.timed && commandLine.link.hardware)
        return "tarno: " + std::string(timedWithHardwareError) + "\n";
    if (commandLine.fileName.size() > maxFileNameBytes) {
        return "tarno: the file name is " + std::to_string(commandLine.fileName.size()) +
               " bytes long; a path has at most " + std::to_string(maxFileNameBytes) + "\n";
    }
    return std::nullopt;
}

// The defaults quoted here are plain text: a change to xtalHz in StartupOptions must be repeated
// in the --xtal line.
std::string usageText(std::string_view batchUsage) {
    std::string text =
        "usage: tarno [filename] [/Hardware[:baud] /Mono /Overlay /Reset /Swapcom /Timed]\n"
        "       A full-screen simulator and debugger for 8051/8052 programs.\n"
        "       filename   an Intel HEX or Motorola S1/S9 file to load at start-up\n"
        "       /Mono      monochrome window styles\n"
        "       /Overlay   code and external data share one 64 KB memory\n"
        "       /Hardware  forward peripheral SFR accesses to target hardware\n"
        "       /Hardware:baud  the link's rate, 300 to 115200 (28800 without it)\n"
        "       /Reset     the link leaves RTS off\n"
        "       /Swapcom   the link on COM1, the serial port on COM2\n"
        "       /Timed, --timed  machine cycles, timers, interrupts and serial timing\n"
        "       --xtal HZ  the clock of timed mode (11059200; 12M, 11.0592M)\n"
        "       --com1 PATH, --com2 PATH  the devices of COM1 and COM2 (/dev/ttyS0,\n"
        "                  /dev/ttyS1); pty makes a new pseudo-terminal\n"
        "       --symbols FILE  SDCC symbols (.cdb, .rst, .noi, .map, .sym); without it\n"
        "                  the ones beside the program file, by its name, are read\n"
        "       Only the first two characters of a switch count; - works as /.\n"
        "\n";
    text += batchUsage;
    text += "\n       tarno --help | --version\n";
    return text;
}

std::string versionText() { return "tarno " + std::string(version) + "\n"; }

}  // namespace tarno

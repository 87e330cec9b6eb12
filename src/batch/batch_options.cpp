/*
 * Turns the command line of a batch run into a BatchOptions, or into one message saying why it
 * cannot be used. parseBatchOptions walks the arguments once, hands option values to small
 * parsers, and returns at the first failure. Conditions that involve several options wait until
 * the walk is over, because the options may come in any order. Breakpoints and watches are read
 * here without symbols and their texts kept for a later reading; the last checks refuse a text
 * that needs symbols when no symbol file is found.
 */
#include "batch/batch_options.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "cpu/hex_number.h"
#include "io/line_rates.h"
#include "shell/clock_option.h"
#include "shell/options.h"
#include "views/named_places.h"

namespace tarno {
namespace {

// Accepts plain digits alone: an empty text, a sign, a space or a value past 64 bits gives
// nothing, so callers need to check just their own range.
std::optional<uint64_t> parseDecimal(std::string_view text) {
    if (text.empty()) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tests before multiplying, since the unsigned product would wrap unnoticed. With value at
        // 1844674407370955161, a digit 5 still fits and gives the 64-bit maximum, while a digit 6
        // lowers the bound to 1844674407370955160 and is refused.
        if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<DumpSpace> parseSpace(std::string_view text) {
    if (text == "internal") return DumpSpace::Internal;
    if (text == "data") return DumpSpace::Data;
    if (text == "program") return DumpSpace::Program;
    return std::nullopt;
}

struct SpaceRange {
    // One past the last address, so a dump may end exactly on it.
    uint32_t size;
    std::string_view name;  // as the message names it
    std::string_view range;
};

SpaceRange spaceRange(DumpSpace space) {
    switch (space) {
        case DumpSpace::Internal: return {0x100, "internal", "00-FF"};
        case DumpSpace::Data: return {0x10000, "data", "0000-FFFF"};
        case DumpSpace::Program: return {0x10000, "program", "0000-FFFF"};
    }
    // Not reached for the spaces parseSpace returns; a size of 0 would make parseDump refuse
    // whatever address came with it.
    return {0, "", ""};
}

// A dump, or why the text is not one.
struct DumpParse {
    std::optional<DumpRequest> dump;
    std::string error;
};

DumpParse parseDump(std::string_view text) {
    std::string quoted(1, '"');
    quoted.append(text).push_back('"');
    // Built up front because each syntax error below returns this same message; a range error gets
    // its own.
    const DumpParse malformed{std::nullopt,
                              "--dump needs SPACE:ADDR:LEN with SPACE internal, data or program, "
                              "ADDR up to FFFF and LEN up to 10000 in hexadecimal, not " + quoted};
    const std::size_t first = text.find(':');
    if (first == std::string_view::npos) return malformed;
    const std::size_t second = text.find(':', first + 1);
    if (second == std::string_view::npos) return malformed;
    const auto space = parseSpace(text.substr(0, first));
    const auto address = parseHexNumber(text.substr(first + 1, second - first - 1), 0xFFFF);
    // The limit is 10000 rather than FFFF so that a whole 64K space can be dumped from address 0.
    const auto length = parseHexNumber(text.substr(second + 1), 0x10000);
    if (!space || !address || !length) return malformed;
    const SpaceRange range = spaceRange(*space);
    // internal:F0:10 ends at 100 and is accepted; internal:F0:11 would end at 101 and is refused.
    // The first test is needed for a length of 0: a start at 100 in internal memory would pass the
    // sum alone.
    if (*address >= range.size || *address + *length > range.size)
        return {std::nullopt, "--dump " + quoted + " runs past the end of " + std::string(range.name) +
                                  " memory, which spans " + std::string(range.range)};
    return {DumpRequest{std::string(text), *space, static_cast<uint16_t>(*address), *length}, {}};
}

// Seconds with up to three decimals ("2", "0.5", "1.250"), in milliseconds.
std::optional<uint64_t> parseSeconds(std::string_view text) {
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    // A point must be followed by one to three digits, so "2." and "1.2500" are refused rather
    // than rounded.
    if (point != std::string_view::npos && (fraction.empty() || fraction.size() > 3)) return std::nullopt;
    // ".5" counts as "0.5", but an empty text stays empty here and fails in parseDecimal.
    const auto seconds = parseDecimal(whole.empty() && !fraction.empty() ? "0" : whole);
    // Checked before the multiplication by 1000, which could otherwise overflow for a huge number.
    if (!seconds || *seconds > maxTimeoutSeconds) return std::nullopt;
    uint64_t milliseconds = *seconds * 1000;
    if (!fraction.empty()) {
        const auto digits = parseDecimal(fraction);
        if (!digits) return std::nullopt;
        uint64_t part = *digits;
        // Scales the fraction to thousandths by the digits it lacks: "5" becomes 500, "25" becomes
        // 250, and "250" stays as it is. Leading zeros count through the text's length, so "05"
        // becomes 50.
        for (std::size_t i = fraction.size(); i < 3; ++i) part *= 10;
        milliseconds += part;
    }
    return milliseconds;
}

BatchParse failure(std::string why) { return BatchParse{std::nullopt, std::move(why)}; }

// Tells whether there is a file to take symbols from. One named with --symbols counts without a
// look at the disk; otherwise a readable file with the program's stem and one of the listed
// extensions is enough.
bool symbolFileFor(const BatchOptions& options) {
    if (!options.symbolsFile.empty()) return true;
    std::string stem = options.fileName;
    const auto slash = stem.find_last_of('/');
    const auto dot = stem.rfind('.');
    // A dot counts as the start of an extension only after the last slash: "out/demo.hex" gives
    // "out/demo", while "v1.2/demo" is left whole.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) stem.resize(dot);
    for (const char* extension : {".cdb", ".rst", ".noi", ".map", ".sym"})
        if (::access((stem + extension).c_str(), R_OK) == 0) return true;
    return false;
}

}  // namespace

// A repeated option with a single value overwrites the earlier one, while --break, --watch and
// --dump accumulate in the order given.
BatchParse parseBatchOptions(std::span<const std::string_view> args) {
    BatchOptions options;
    bool fileGiven = false;
    bool baudGiven = false;
    bool xtalGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Takes the following argument and advances the loop's index, so that the loop does not
        // read it again as an option. It does not look at the text: an argument beginning with
        // dashes is taken as the value too.
        const auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        if (arg == "--batch") continue;
        const ComOptionTake com = takeComOption(args, i, options.com);
        if (com == ComOptionTake::MissingPath) return failure(std::string(arg) + " needs a device path or pty");
        // With neither of these two results the argument goes on to the options below.
        if (com == ComOptionTake::Taken) continue;
        if (arg == "--json") {
            options.json = true;
        } else if (arg == "--history") {
            options.history = true;
        } else if (arg == "--trace") {
            options.trace = true;
        } else if (arg == "--trace-last") {
            const auto text = value();
            if (!text) return failure("--trace-last needs a number of lines");
            const auto count = parseDecimal(*text);
            if (!count || *count == 0 || *count > maxTraceLast)
                return failure("--trace-last needs a decimal count from 1 to " + std::to_string(maxTraceLast) +
                               ", not \"" + std::string(*text) + "\"");
            options.traceLast = static_cast<std::size_t>(*count);
        } else if (arg == "--max") {
            const auto text = value();
            if (!text) return failure("--max needs a number of instructions");
            const auto count = parseDecimal(*text);
            // Zero is refused because maxInstructions uses 0 for no limit.
            if (!count || *count == 0)
                return failure("--max needs a decimal count above 0, not \"" + std::string(*text) + "\"");
            options.maxInstructions = *count;
        } else if (arg == "--break") {
            const auto text = value();
            if (!text) return failure("--break needs an address");
            // Read as numbers until the symbols are there, which read the names first.
            const TypedBreakpoints typed = readBreakpoint(nullptr, *text);
            if (typed.error.empty()) {
                for (const BreakpointCondition& b : typed.breakpoints) {
                    options.breakpoints.push_back(b.address);
                    if (typed.conditional) options.stopConditions.breakpoints.push_back(b);
                }
            } else if (!typed.needsSymbols) {
                return failure("--break needs a hexadecimal address 0-FFFF, with a :CONDITION and a #COUNT if "
                               "wanted, not \"" + std::string(*text) + "\": " + typed.error);
            }
            // A text that needs symbols also arrives here, with no breakpoint added for it; it is
            // read once more after the loop, when it is known whether --symbols was given.
            options.breakTexts.emplace_back(*text);
        } else if (arg == "--symbols") {
            const auto text = value();
            if (!text) return failure("--symbols needs a file");
            options.symbolsFile = std::string(*text);
        } else if (arg == "--watch") {
            const auto text = value();
            if (!text) return failure("--watch needs SPACE:ADDR[:r|w][TEST] or NAME[:r|w][TEST]");
            const TypedWatchpoints typed = readWatchpoint(nullptr, *text, 0);
            // As with --break, an error that symbols might cure is put off until after the loop.
            if (!typed.error.empty() && !typed.needsSymbols) return failure("--watch: " + typed.error);
            for (const Watchpoint& watch : typed.watchpoints) options.stopConditions.watchpoints.push_back(watch);
            options.watchTexts.emplace_back(*text);
        } else if (arg == "--baud") {
            const auto text = value();
            if (!text) return failure("--baud needs a rate");
            const auto rate = parseDecimal(*text);
            // The clamp comes before the narrowing cast: 4294976896 would otherwise wrap to 9600
            // and be taken for a valid rate.
            if (!rate || !isStandardLineRate(static_cast<uint32_t>(std::min<uint64_t>(*rate, UINT32_MAX))))
                return failure("--baud needs one of the rates " + lineRateList() + ", not \"" + std::string(*text) +
                               "\"");
            options.serialBaud = static_cast<uint32_t>(*rate);
            baudGiven = true;
        } else if (arg == "--timed") {
            options.timed = true;
        } else if (arg == "--xtal") {
            const auto text = value();
            if (!text) return failure("--xtal needs a clock in hertz");
            const auto hertz = parseXtal(*text);
            if (!hertz) return failure(xtalError(*text));
            options.xtalHz = *hertz;
            // Recorded separately because xtalHz has a default, so its value cannot show whether
            // the option was given.
            xtalGiven = true;
        } else if (arg == "--pins") {
            const auto text = value();
            // An empty name is refused because an empty pinsFile stands for no file.
            if (!text || text->empty()) return failure("--pins needs a file of pin changes");
            options.pinsFile = std::string(*text);
        } else if (arg == "--dump") {
            const auto text = value();
            if (!text) return failure("--dump needs SPACE:ADDR:LEN");
            DumpParse dump = parseDump(*text);
            if (!dump.dump) return failure(std::move(dump.error));
            options.dumps.push_back(std::move(*dump.dump));
        } else if (arg == "--timeout") {
            const auto text = value();
            if (!text) return failure("--timeout needs a number of seconds");
            const auto milliseconds = parseSeconds(*text);
            // parseSeconds limits the whole seconds alone, so "1000000.5" comes back as 1000000500
            // and is caught here. Zero is refused because it would mean no limit. The largest
            // value let through, 1000000000, fits the 32-bit field.
            if (!milliseconds || *milliseconds == 0 || *milliseconds > uint64_t{maxTimeoutSeconds} * 1000)
                return failure("--timeout needs seconds above 0 and up to " + std::to_string(maxTimeoutSeconds) +
                               ", with at most three decimals, not \"" + std::string(*text) + "\"");
            options.timeoutMilliseconds = static_cast<uint32_t>(*milliseconds);
        } else if (arg == "--exit-on") {
            const auto text = value();
            if (!text) return failure("--exit-on needs data:ADDR or sfr:ADDR");
            ExitOnParse exitOn = parseExitOn(*text);
            if (!exitOn.address) return failure(std::move(exitOn.error));
            options.exitOn = exitOn.address;
        } else if (arg == "--stdin" || arg == "--stdout") {
            const auto text = value();
            if (!text || text->empty()) return failure(std::string(arg) + " needs a file name");
            (arg == "--stdin" ? options.inputFile : options.outputFile) = std::string(*text);
        } else if (arg.starts_with("--")) {
            // Comes after the known long options, so a mistyped one is reported instead of being
            // taken for the program's file name.
            return failure("unknown option " + std::string(arg));
        } else if (const auto letter = startupSwitch(arg)) {
            // Monochrome means nothing without the screen.
            if (*letter == 'O') options.overlapped = true;
            if (*letter == 'H') {
                // The whole switch is kept, since it may carry a rate after a colon; linkSettings
                // gets it after the loop.
                options.link.hardware = true;
                options.link.hardwareArgument = std::string(arg);
            }
            if (*letter == 'R') options.link.reset = true;
            if (*letter == 'S') options.link.swapCom = true;
            if (*letter == 'T') options.timed = true;
        } else if (looksLikeSwitch(arg)) {
            return failure("unknown switch " + std::string(arg));
        } else if (fileGiven) {
            return failure("more than one program file: " + options.fileName + " and " + std::string(arg));
        } else {
            options.fileName = std::string(arg);
            fileGiven = true;
        }
    }
    if (!fileGiven) return failure("no program file given");
    // A rate for a port left on standard input and output would be dropped without a word.
    const ComPort serialCom = options.link.swapCom ? ComPort::Com2 : ComPort::Com1;
    // The port depends on /Swapcom, which may follow --baud, hence the check after the loop: with
    // /Swapcom, --baud together with --com1 alone is refused, because the serial port is then
    // COM2.
    if (baudGiven && !options.com.given[comIndex(serialCom)])
        return failure("--baud sets the rate of the serial port's device: name it with " +
                       std::string(serialCom == ComPort::Com1 ? "--com1" : "--com2"));
    // The serial port's device takes the place of standard input; a file for it would be left unread.
    if (!options.inputFile.empty() && options.com.given[comIndex(serialCom)])
        return failure("--stdin feeds the serial port, which --" +
                       std::string(serialCom == ComPort::Com1 ? "com1" : "com2") + " puts on a device");
    // A link rate that cannot be used is bad usage here, not a device that failed.
    if (options.link.hardware) {
        std::string why = linkSettings(options.link).error;
        if (!why.empty()) return failure(std::move(why));
    }
    if (options.timed && options.link.hardware) return failure(std::string(timedWithHardwareError));
    // --xtal without timed mode is refused even when it names the default clock. If both options
    // were given, the message names --xtal.
    if (!options.timed && (xtalGiven || !options.pinsFile.empty()))
        return failure(timedOnlyError(xtalGiven ? "--xtal" : "--pins"));
    if (options.trace && options.traceLast != 0) return failure("--trace and --trace-last exclude each other");
    // A name needs symbols: without a file to read them from it is no address.
    if (!symbolFileFor(options)) {
        for (const std::string& text : options.breakTexts) {
            // No error without symbols means the text reads as a plain address, which needs no
            // symbol file. The first text that fails ends the parse.
            if (readBreakpoint(nullptr, text).error.empty()) continue;
            return failure("--break needs a hexadecimal address 0-FFFF, not \"" + text + "\"" +
                           " (names and C lines need the program's symbols)");
        }
        for (const std::string& text : options.watchTexts) {
            if (readWatchpoint(nullptr, text, 0).error.empty()) continue;
            return failure("--watch needs SPACE:ADDR[:r|w][TEST], not \"" + text + "\"" +
                           " (names need the program's symbols)");
        }
    }
    return BatchParse{std::move(options), {}};
}

}  // namespace tarno

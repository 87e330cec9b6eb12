#include "batch/batch_options.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "io/hex_digits.h"
#include "io/line_rates.h"
#include "shell/options.h"

namespace tarno {
namespace {

std::optional<uint64_t> parseDecimal(std::string_view text) {
    if (text.empty()) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// Hexadecimal digits, with or without a 0x in front, up to the given value.
std::optional<uint32_t> parseHex(std::string_view text, uint32_t maximum) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
    if (text.empty()) return std::nullopt;
    uint32_t value = 0;
    for (char c : text) {
        const unsigned digit = hexDigitValue(static_cast<unsigned char>(c));
        if (digit >= 16) return std::nullopt;
        value = value * 16 + digit;
        if (value > maximum) return std::nullopt;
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
    const DumpParse malformed{std::nullopt,
                              "--dump needs SPACE:ADDR:LEN with SPACE internal, data or program, "
                              "ADDR up to FFFF and LEN up to 10000 in hexadecimal, not " + quoted};
    const std::size_t first = text.find(':');
    if (first == std::string_view::npos) return malformed;
    const std::size_t second = text.find(':', first + 1);
    if (second == std::string_view::npos) return malformed;
    const auto space = parseSpace(text.substr(0, first));
    const auto address = parseHex(text.substr(first + 1, second - first - 1), 0xFFFF);
    const auto length = parseHex(text.substr(second + 1), 0x10000);
    if (!space || !address || !length) return malformed;
    const SpaceRange range = spaceRange(*space);
    if (*address >= range.size || *address + *length > range.size)
        return {std::nullopt, "--dump " + quoted + " runs past the end of " + std::string(range.name) +
                                  " memory, which spans " + std::string(range.range)};
    return {DumpRequest{std::string(text), *space, static_cast<uint16_t>(*address), *length}, {}};
}

BatchParse failure(std::string why) { return BatchParse{std::nullopt, std::move(why)}; }

}  // namespace

BatchParse parseBatchOptions(std::span<const std::string_view> args) {
    BatchOptions options;
    bool fileGiven = false;
    bool baudGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        const auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        if (arg == "--batch") continue;
        const ComOptionTake com = takeComOption(args, i, options.com);
        if (com == ComOptionTake::MissingPath) return failure(std::string(arg) + " needs a device path or pty");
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
            if (!count || *count == 0)
                return failure("--max needs a decimal count above 0, not \"" + std::string(*text) + "\"");
            options.maxInstructions = *count;
        } else if (arg == "--break") {
            const auto text = value();
            if (!text) return failure("--break needs an address");
            if (const auto address = parseHex(*text, 0xFFFF)) {
                options.breakpoints.push_back(static_cast<uint16_t>(*address));
                continue;
            }
            const Parsed<BreakpointCondition> breakpoint = parseBreakpointCondition(*text);
            if (!breakpoint.value)
                return failure("--break needs a hexadecimal address 0-FFFF, with a :CONDITION and a #COUNT if "
                               "wanted, not \"" + std::string(*text) + "\": " + breakpoint.error);
            options.breakpoints.push_back(breakpoint.value->address);
            options.stopConditions.breakpoints.push_back(*breakpoint.value);
        } else if (arg == "--watch") {
            const auto text = value();
            if (!text) return failure("--watch needs SPACE:ADDR[:r|w][TEST]");
            const Parsed<Watchpoint> watch = parseWatchpoint(*text);
            if (!watch.value) return failure("--watch: " + watch.error);
            options.stopConditions.watchpoints.push_back(*watch.value);
        } else if (arg == "--baud") {
            const auto text = value();
            if (!text) return failure("--baud needs a rate");
            const auto rate = parseDecimal(*text);
            if (!rate || !isStandardLineRate(static_cast<uint32_t>(std::min<uint64_t>(*rate, UINT32_MAX))))
                return failure("--baud needs one of the rates " + lineRateList() + ", not \"" + std::string(*text) +
                               "\"");
            options.serialBaud = static_cast<uint32_t>(*rate);
            baudGiven = true;
        } else if (arg == "--dump") {
            const auto text = value();
            if (!text) return failure("--dump needs SPACE:ADDR:LEN");
            DumpParse dump = parseDump(*text);
            if (!dump.dump) return failure(std::move(dump.error));
            options.dumps.push_back(std::move(*dump.dump));
        } else if (arg.starts_with("--")) {
            return failure("unknown option " + std::string(arg));
        } else if (const auto letter = startupSwitch(arg)) {
            // Monochrome means nothing without the screen.
            if (*letter == 'O') options.overlapped = true;
            if (*letter == 'H') {
                options.link.hardware = true;
                options.link.hardwareArgument = std::string(arg);
            }
            if (*letter == 'R') options.link.reset = true;
            if (*letter == 'S') options.link.swapCom = true;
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
    if (baudGiven && !options.com.given[comIndex(serialCom)])
        return failure("--baud sets the rate of the serial port's device: name it with " +
                       std::string(serialCom == ComPort::Com1 ? "--com1" : "--com2"));
    // A link rate that cannot be used is bad usage here, not a device that failed.
    if (options.link.hardware) {
        std::string why = linkSettings(options.link).error;
        if (!why.empty()) return failure(std::move(why));
    }
    if (options.trace && options.traceLast != 0) return failure("--trace and --trace-last exclude each other");
    return BatchParse{std::move(options), {}};
}

}  // namespace tarno

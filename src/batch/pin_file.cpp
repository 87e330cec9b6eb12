/*
 * Reads timed pin level changes from text into a list sorted by cycle. readPinFile loads the file
 * and hands its text to parsePinText, which cuts it into lines and words, checks the three fields
 * of each and stops at the first bad line. An error grows from the inside out: the parser gives
 * the line number and the reason, and readPinFile puts the path in front.
 */
#include "batch/pin_file.h"

#include <algorithm>
#include <array>
#include <optional>

#include "io/regular_file.h"

namespace tarno {
namespace {

struct NamedPin {
    std::string_view name;
    uint8_t port;
    uint8_t bit;
};
constexpr std::array<NamedPin, 6> namedPins{{
    {"INT0", 3, 2}, {"INT1", 3, 3}, {"T0", 3, 4}, {"T1", 3, 5}, {"T2", 1, 0}, {"T2EX", 1, 1},
}};

// The names match in exact case only, while the port form takes P or p. "P3.2" gives port 3, bit
// 2, the same pin as INT0.
std::optional<NamedPin> parsePin(std::string_view text) {
    for (const NamedPin& pin : namedPins)
        if (text == pin.name) return pin;
    if (text.size() == 4 && (text[0] == 'P' || text[0] == 'p') && text[1] >= '0' && text[1] <= '3' && text[2] == '.' &&
        text[3] >= '0' && text[3] <= '7')
        return NamedPin{text, static_cast<uint8_t>(text[1] - '0'), static_cast<uint8_t>(text[3] - '0')};
    return std::nullopt;
}

std::optional<uint64_t> parseCycle(std::string_view text) {
    // Nineteen digits make at most 9999999999999999999, which is below 2^64, so the sum below
    // cannot overflow. Leading zeros count towards the nineteen.
    if (text.empty() || text.size() > 19) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value;
}

// A carriage return separates words like a blank, so lines ending in CR LF parse the same. The
// words are views into the line and live no longer than its text.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        // Blanks at the end of a line leave i equal to start, which must not count as a word.
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

}  // namespace

PinFileParse parsePinText(std::string_view text) {
    PinFileParse result;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // The last line may lack a line feed. It needs its own case, as npos + 1 is 0 and would
        // give the same text again without end.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++lineNumber;
        const auto fields = words(line);
        if (fields.empty() || fields[0].starts_with('#')) continue;
        const auto fail = [&](std::string why) {
            // A failed parse gives no changes at all, not those of the lines before the bad one.
            result.changes.clear();
            result.error = std::to_string(lineNumber) + ": " + why;
            return result;
        };
        if (fields.size() != 3)
            return fail("a line is CYCLE PIN LEVEL, such as \"120000 P3.2 0\", not \"" + std::string(line) + "\"");
        const auto cycle = parseCycle(fields[0]);
        if (!cycle) return fail("the cycle is a decimal count, not \"" + std::string(fields[0]) + "\"");
        const auto pin = parsePin(fields[1]);
        if (!pin)
            return fail("the pin is P0.0 to P3.7, INT0, INT1, T0, T1, T2 or T2EX, not \"" + std::string(fields[1]) +
                        "\"");
        if (fields[2] != "0" && fields[2] != "1")
            return fail("the level is 0 or 1, not \"" + std::string(fields[2]) + "\"");
        result.changes.push_back(PinChange{*cycle, pin->port, pin->bit, fields[2] == "1"});
    }
    // Stable, so that of two changes to one pin in the same cycle the later line stays the later
    // change.
    std::stable_sort(result.changes.begin(), result.changes.end(),
                     [](const PinChange& a, const PinChange& b) { return a.cycle < b.cycle; });
    return result;
}

PinFileParse readPinFile(const std::string& path) {
    // As the program file is read: a FIFO would hold the run up before its
    // --timeout starts, and a directory would read as a file without changes.
    const FileText file = readRegularFile(path);
    if (!file.failure.empty()) return {{}, "cannot read the pin file " + path + ": " + file.failure};
    PinFileParse parse = parsePinText(file.text);
    if (!parse.error.empty()) parse.error = "pin file " + path + " line " + parse.error;
    return parse;
}

}  // namespace tarno

// The linked listing (.rst): the assembler's listing with the linker's
// addresses. It has no types, but it places every instruction under the C
// line before it (`;	demo.c:27: ...`), names functions (`;	 function main`)
// and gives labels in every area, the bit labels the other files leave out.
#include <cctype>
#include <set>

#include "symbols/symbol_parsers.h"
#include "symbols/symbol_text.h"

namespace tarno {

namespace {

// The source view points into the parsed text and lives no longer than it. hasSource is kept apart
// from an empty source, as a blank assembler line still has its line number and counts as a
// listing line.
struct ListingLine {
    std::optional<uint32_t> address;  // columns 6-11
    bool hasCode = false;             // code bytes follow the address
    std::string_view source;          // the assembler line
    bool hasSource = false;
};

// `      000070 AE 82            [24]  542 	mov	r6,dpl`: six blanks, the
// address, up to seven bytes, the clocks, the line number right-aligned in
// the columns up to 38, one blank, the source.
ListingLine splitListingLine(std::string_view line) {
    ListingLine l;
    if (line.size() >= 12 && line.substr(0, 6) == "      ") {
        l.address = hexNumber(line.substr(6, 6));
        if (l.address && line.size() > 14 && std::isxdigit(static_cast<unsigned char>(line[13])) != 0 &&
            std::isxdigit(static_cast<unsigned char>(line[14])) != 0)
            l.hasCode = true;
    }
    // The search starts behind the clocks: in the sample line above, `[24]` stands in columns 30
    // to 33, so the skip over blanks meets 542 first. A shorter line has no source, whatever
    // address it carries.
    std::size_t i = 34;
    if (line.size() <= i) return l;
    while (i < line.size() && line[i] == ' ') ++i;
    const std::size_t digits = i;
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])) != 0) ++i;
    // The number must end at a blank, a tab or the line's end. Otherwise hasSource stays false,
    // and parseRst passes over the line even if an address was read.
    if (i == digits || (i < line.size() && line[i] != ' ' && line[i] != '\t')) return l;
    l.hasSource = true;
    // Just the one character after the number goes, so the source keeps its own first column:
    // parseRst tells an indented instruction from a label by it.
    l.source = i < line.size() ? line.substr(i + 1) : std::string_view{};
    return l;
}

bool labelCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$' || c == '.'; }

// `_main:` or `_ticks::` at the start of the source; numbered local labels
// (`00101$:`) are not names.
std::optional<std::string_view> labelOf(std::string_view source) {
    std::size_t i = 0;
    while (i < source.size() && labelCharacter(source[i])) ++i;
    // The scan stops at the first colon, so `_main:` and `_ticks::` both give the name alone.
    if (i == 0 || i == source.size() || source[i] != ':') return std::nullopt;
    const std::string_view name = source.substr(0, i);
    if (std::isdigit(static_cast<unsigned char>(name.front())) != 0) return std::nullopt;
    return name;
}

// `;	demo.c:27: text`: the file and the line.
bool cMarker(std::string_view source, std::string& file, uint32_t& line) {
    if (source.size() < 3 || source[0] != ';' || source[1] != '\t') return false;
    const std::string_view rest = source.substr(2);
    const auto colon = rest.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    const auto second = rest.find(':', colon + 1);
    // In `demo.c:27:` the colons stand at 6 and 9, which leaves `27`. Nine digits at most keep the
    // value below 1,000,000,000, so the sum cannot overflow 32 bits.
    if (second == std::string_view::npos || second == colon + 1 || second - colon - 1 > 9) return false;
    uint32_t value = 0;
    for (char c : rest.substr(colon + 1, second - colon - 1)) {
        if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    std::string_view name = rest.substr(0, colon);
    const auto slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    if (name.empty()) return false;
    // The outputs are written only after every test has passed; a failed call leaves the caller's
    // values as they were.
    file = std::string(name);
    line = value;
    return true;
}

// The bytes of the columns 13 to 33 (seven at most), before the clocks of an instruction.
bool bytesOf(std::string_view line, std::vector<uint8_t>& bytes) {
    bytes.clear();
    // Seven bytes of two digits with a blank between them take 7 * 3 - 1 = 20 columns. substr
    // throws on a line of fewer than 13 characters; parseListedBytes calls this only for lines
    // longer than 14.
    const std::string_view field = line.substr(13, 20);
    for (std::size_t i = 0; i + 2 <= field.size(); i += 3) {
        const auto hex = [&](std::size_t at) { return std::isxdigit(static_cast<unsigned char>(field[at])) != 0; };
        // The first group that is not two digits and a blank ends the bytes. The seventh has no
        // third column inside the field, hence the size test.
        if (!hex(i) || !hex(i + 1) || (i + 2 < field.size() && field[i + 2] != ' ')) break;
        bytes.push_back(static_cast<uint8_t>(*hexNumber(field.substr(i, 2))));
    }
    return !bytes.empty();
}

}  // namespace

std::vector<ListedBytes> parseListedBytes(std::string_view text) {
    std::vector<ListedBytes> runs;
    // Where the next byte goes: a data directive's continuation lines carry no address.
    std::optional<uint32_t> next;
    std::vector<uint8_t> bytes;
    forEachLine(text, [&](std::string_view line) {
        std::optional<uint32_t> at;
        if (line.size() > 14 && line.substr(0, 6) == "      " && line[12] == ' ') {
            if (line.substr(6, 6).find(' ') == std::string_view::npos)
                at = hexNumber(line.substr(6, 6));
            else if (line.substr(6, 6) == "      ")
                at = next;
        }
        // A line without bytes, or with bytes that would pass FFFF, breaks the chain: a line with
        // blank address columns after it has no place and is dropped too. The bound also keeps the
        // 16-bit cast below exact.
        if (!at || !bytesOf(line, bytes) || *at + bytes.size() > 0x10000) {
            next.reset();
            return;
        }
        // Bytes that begin where the last run ends extend it: after three bytes at 0100, a line at
        // 0103 joins them and one at 0110 opens a new run.
        if (runs.empty() || runs.back().address + runs.back().bytes.size() != *at)
            runs.push_back({static_cast<uint16_t>(*at), {}});
        runs.back().bytes.insert(runs.back().bytes.end(), bytes.begin(), bytes.end());
        next = *at + static_cast<uint32_t>(bytes.size());
    });
    return runs;
}

SymbolParse parseRst(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return {std::nullopt, "not a text file"};
    LinkerRecords records;
    std::size_t listingLines = 0;
    // No area is open yet, so nothing before the first .area is taken for a function or a C line.
    char space = '?';
    std::string markerFile;
    uint32_t markerLine = 0;
    // A marker waits for the first indented line with bytes in a code area and is then spent: of
    // instructions at 0070 and 0072 under one marker, only 0070 gets a record. Labels in between
    // leave it waiting, and a new marker replaces it.
    bool markerPending = false;
    std::string pendingFunction;
    std::vector<CodeLabel> functions;
    // Looked at only after the whole text is read, so a .globl may stand before or after the
    // function it names.
    std::set<std::string, std::less<>> exported;
    forEachLine(text, [&](std::string_view raw) {
        const ListingLine l = splitListingLine(raw);
        if (!l.hasSource) return;
        ++listingLines;
        std::string_view source = l.source;
        std::string file;
        uint32_t line = 0;
        if (cMarker(source, file, line)) {
            markerFile = std::move(file);
            markerLine = line;
            markerPending = true;
            return;
        }
        if (source.substr(0, 12) == ";\t function ") {
            pendingFunction = std::string(source.substr(12));
            while (!pendingFunction.empty() && pendingFunction.back() == ' ') pendingFunction.pop_back();
            return;
        }
        while (!source.empty() && (source.front() == '\t' || source.front() == ' ')) source.remove_prefix(1);
        if (source.substr(0, 5) == ".area") {
            const auto words = splitWords(source, 3);
            if (words.size() >= 2) space = areaSpace(words[1], words.size() == 3 ? words[2] : std::string_view{});
            // A marker must not carry over into another area, where it would claim code that is
            // not its own.
            markerPending = false;
            return;
        }
        if (source.substr(0, 7) == ".globl\t" || source.substr(0, 7) == ".globl ") {
            for (std::string_view name : splitWords(source.substr(7), 64)) {
                while (!name.empty() && name.back() == ',') name.remove_suffix(1);
                if (!name.empty()) exported.emplace(name);
            }
            return;
        }
        if (!l.address) return;
        if (l.source.empty() || l.source.front() == '\t' || l.source.front() == ' ') {
            if (l.hasCode && space == 'C' && markerPending && *l.address <= 0xFFFF) {
                CLine c;
                c.file = markerFile;
                c.line = markerLine;
                c.address = static_cast<uint16_t>(*l.address);
                records.cLines.push_back(std::move(c));
                markerPending = false;
            }
            return;
        }
        const auto label = labelOf(l.source);
        if (!label) return;
        // The label that matches the function comment, with or without `_`, uses up the pending
        // name. It is kept as a function and does not go to the records as a plain label as well;
        // other labels leave the name waiting.
        if (space == 'C' && !pendingFunction.empty() && *l.address <= 0xFFFF &&
            (*label == "_" + pendingFunction || *label == pendingFunction)) {
            CodeLabel f;
            f.name = pendingFunction;
            f.address = static_cast<uint16_t>(*l.address);
            f.isFunction = true;
            functions.push_back(std::move(f));
            pendingFunction.clear();
            return;
        }
        records.add(*label, *l.address, space);
    });
    if (listingLines == 0) return {std::nullopt, "not a linked listing"};
    ProgramSymbols symbols = resolveRecords(std::move(records), {}, {});
    for (CodeLabel& f : functions) {
        // A function no `.globl` exports is a static of its module.
        if (exported.count("_" + f.name) == 0 && exported.count(f.name) == 0) f.scope = SymbolScope::File;
        symbols.labels.push_back(std::move(f));
    }
    // The functions were appended behind the resolved labels, so the order and the index must be
    // made now. The listing sets no function ends; they are derived here from where the next
    // function starts.
    finishSymbols(symbols);
    return {std::move(symbols), {}};
}

}  // namespace tarno

/*
 * Splits lines into words, reads bare hexadecimal numbers and turns a linker area into an
 * address-space letter. The functions keep no state. The words are views into the caller's line,
 * so they last only as long as that text does.
 */
#include "symbols/symbol_text.h"

#include <charconv>

namespace tarno {

std::vector<std::string_view> splitWords(std::string_view line, std::size_t limit) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size() && words.size() < limit) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i == line.size()) break;
        // The last permitted word takes the rest unsplit: with limit 2, `DEF a b` gives `DEF` and
        // `a b`.
        if (words.size() + 1 == limit) {
            words.push_back(line.substr(i));
            break;
        }
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        words.push_back(line.substr(start, i - start));
    }
    return words;
}

std::optional<uint32_t> hexNumber(std::string_view text) {
    uint32_t value = 0;
    // Eight digits fill 32 bits exactly, so the conversion cannot overflow.
    if (text.empty() || text.size() > 8) return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

char areaSpace(std::string_view area, std::string_view attributes) {
    // The order decides: PSEG with an XDATA attribute gives P, not F.
    if (attributes.find("CODE") != std::string_view::npos) return 'C';
    if (area == "PSEG") return 'P';
    if (attributes.find("XDATA") != std::string_view::npos || area == "XSEG" || area == "XISEG" || area == "XABS")
        return 'F';
    if (attributes.find("BIT") != std::string_view::npos && area != "BSEG_BYTES") return 'H';
    if (area == "ISEG" || area == "IABS") return 'G';
    if (area == "SSEG") return '?';
    return 'E';
}

}  // namespace tarno

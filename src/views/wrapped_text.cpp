/*
 * Cuts text greedily: rowEnd picks where each row ends, and wrapText trims the blanks around the
 * cut and indents the rows that follow.
 */
#include "views/wrapped_text.h"

#include <algorithm>

namespace tarno {

namespace {

constexpr std::string_view indent = "  ";

// Where a row of at most `room` characters of `rest` ends.
std::size_t rowEnd(std::string_view rest, std::size_t room) {
    if (rest.size() <= room) return rest.size();
    for (std::string_view separator : {", ", "; ", " "}) {
        // The separator's blank may stand just past the row.
        const std::size_t at = rest.substr(0, room + 1).rfind(separator);
        // A comma far enough along wins over a later semicolon or blank. The minimum drops a
        // separator's blank that stands just past the row.
        if (at != std::string_view::npos && at + separator.size() - 1 >= room / 2)
            return std::min(at + separator.size(), room);
    }
    return room;
}

}  // namespace

std::vector<std::string> wrapText(std::string_view text, std::size_t width) {
    std::vector<std::string> rows;
    // Later rows need at least one column beside the indent, or the loop would stop advancing.
    if (width <= indent.size()) width = indent.size() + 1;
    bool first = true;
    while (first || !text.empty()) {
        const std::size_t room = first ? width : width - indent.size();
        const std::size_t end = rowEnd(text, room);
        std::string row = first ? std::string{} : std::string(indent);
        row += text.substr(0, end);
        while (!row.empty() && row.back() == ' ') row.pop_back();
        rows.push_back(std::move(row));
        text.remove_prefix(end);
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
        first = false;
    }
    return rows;
}

}  // namespace tarno

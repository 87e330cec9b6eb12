/*
 * Shortens a long name by first finding where its characters start, then cutting only at those
 * places.
 */
#include "shell/shown_file_name.h"

#include <vector>

#include "console/cp437.h"

namespace tarno {
namespace {

constexpr std::string_view gap = "...";
constexpr std::size_t keptAtStart = 20;
// 49 - 3 - 20 = 26 characters.
constexpr std::size_t keptAtEnd = shownFileNameLength - gap.size() - keptAtStart;

// Where each character of a UTF-8 text begins.
std::vector<std::size_t> characterStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    std::size_t at = 0;
    while (at < text.size()) {
        starts.push_back(at);
        at += utf8Front(text.substr(at)).length;
    }
    return starts;
}

}  // namespace

std::string shownFileName(std::string_view name) {
    const std::vector<std::size_t> starts = characterStarts(name);
    if (starts.size() <= shownFileNameLength) return std::string(name);
    std::string shown(name.substr(0, starts[keptAtStart]));
    shown += gap;
    // Of 60 characters the end starts at number 60 - 26 = 34, so 20 to 33 are dropped.
    shown += name.substr(starts[starts.size() - keptAtEnd]);
    return shown;
}

}  // namespace tarno

/*
 * Loads source files named relative to the symbol file's folder and keeps them as lines ready for
 * display. The first request for a name reads the file and stores either its lines or an empty
 * entry; later requests are answered from that entry. Changing the folder drops all entries, and
 * failures collect as complaints until they are taken.
 */
#include "views/source_files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

namespace tarno {
namespace {

constexpr int tabWidth = 4;

// A file with a NUL byte is taken for a binary one.
bool looksLikeText(std::string_view text) { return text.find('\0') == std::string_view::npos; }

}  // namespace

// Empty text still gives one empty line.
std::vector<std::string> sourceLines(std::string_view text) {
    std::vector<std::string> lines(1);
    for (const char c : text) {
        std::string& line = lines.back();
        if (c == '\n') {
            lines.emplace_back();
        } else if (c == '\r') {
        } else if (line.size() >= longestSourceLine) {
        } else if (c == '\t') {
            // Fills up to the next multiple of 4: at length 5 a tab adds three spaces. The length
            // is tested before this, so a tab may carry a line slightly past the limit.
            line.append(static_cast<std::size_t>(tabWidth - static_cast<int>(line.size()) % tabWidth), ' ');
        } else {
            const auto byte = static_cast<unsigned char>(c);
            // Works byte by byte, so a two-byte UTF-8 character becomes two question marks.
            line.push_back(byte >= 0x20 && byte < 0x7F ? c : '?');
        }
    }
    // The newline that ends the last line starts no line of its own.
    if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
    return lines;
}

// Entries are keyed by name alone and would be wrong in another folder. Clearing them invalidates
// the pointers lines() has returned.
void SourceFiles::setFolder(std::string folder) {
    folder_ = std::move(folder);
    files_.clear();
    complaints_.clear();
}

void SourceFiles::forget() {
    // Without this, following the same symbol file again would return early and leave the folder
    // empty.
    symbolFile_.clear();
    setFolder({});
}

void SourceFiles::followSymbolFile(std::string_view symbolFile) {
    if (symbolFile == symbolFile_) return;
    symbolFile_ = symbolFile;
    setFolder(std::filesystem::path(symbolFile_).parent_path().string());
}

const std::vector<std::string>* SourceFiles::lines(std::string_view file) {
    if (const auto found = files_.find(file); found != files_.end()) {
        return found->second.lines ? &*found->second.lines : nullptr;
    }
    // Stored before any check, so a failure leaves an entry without lines and is complained about
    // once.
    Entry& entry = files_[std::string(file)];
    const auto complain = [&](std::string_view why) {
        complaints_.push_back(std::string(file) + ": " + std::string(why));
        return nullptr;
    };
    namespace fs = std::filesystem;
    const fs::path path = fs::path(folder_) / fs::path(std::string(file));
    std::error_code error;
    // A FIFO or a device would hold the read up, or never end.
    const fs::file_status status = fs::status(path, error);
    if (error) return complain(error.message());
    if (!fs::is_regular_file(status)) return complain("not a regular file");
    const auto size = fs::file_size(path, error);
    if (error) return complain(error.message());
    if (size > largestSourceFile) return complain("too large to show");
    std::ifstream in(path, std::ios::binary);
    if (!in) return complain(std::strerror(errno));
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // If the file shrank after it was measured, the unread zeros would make it look binary.
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (!looksLikeText(text)) return complain("not a text file");
    entry.lines = sourceLines(text);
    return &*entry.lines;
}

std::vector<std::string> SourceFiles::takeComplaints() { return std::exchange(complaints_, {}); }

}  // namespace tarno

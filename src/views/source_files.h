#pragma once
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The C source files a program's line records name, read from the folder of
// the symbol file on first use and kept. A file that is missing, too large,
// not a regular file or not text stays unread, and the reason is handed out
// once, so that a redraw does not repeat it.

namespace tarno {

// A source file larger than this is not read: the code window shows a few
// lines of it, and no file may hold the screen up.
inline constexpr std::size_t largestSourceFile = 4 * 1024 * 1024;
// Longer lines are cut; the window shows 34 characters of them.
inline constexpr std::size_t longestSourceLine = 200;

class SourceFiles {
public:
    // The folder the names are taken relative to; every file read is forgotten.
    void setFolder(std::string folder);
    // Every file read is forgotten, and the folder with them.
    void forget();
    // The folder of a symbol file, when it is another than the one in use.
    void followSymbolFile(std::string_view symbolFile);

    // The lines of a file (the first is line 1), tabs made spaces and bytes
    // that are not printable ASCII shown as '?'; null when it cannot be read.
    const std::vector<std::string>* lines(std::string_view file);

    // Why files could not be read, each once: "demo.c: No such file or directory".
    std::vector<std::string> takeComplaints();

private:
    struct Entry {
        std::optional<std::vector<std::string>> lines;
    };
    std::string folder_;
    std::string symbolFile_;
    std::map<std::string, Entry, std::less<>> files_;
    std::vector<std::string> complaints_;
};

// The text of a source file split into shown lines, as lines() keeps them.
std::vector<std::string> sourceLines(std::string_view text);

}  // namespace tarno

#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace tarno {

// The most characters of a file name that the message window shows.
inline constexpr std::size_t shownFileNameLength = 49;

// A UTF-8 file name as the message window shows it: whole when it has at most
// shownFileNameLength characters, else its first and last characters around
// "..." (CP437 has no ellipsis), with more of the end, where the file's own
// name stands. Characters are cut whole, and bytes that are not UTF-8 count
// one each, as the screen shows them.
std::string shownFileName(std::string_view name);

}  // namespace tarno

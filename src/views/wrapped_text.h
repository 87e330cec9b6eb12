#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarno {

// A line too long for a window, cut into rows of at most `width` columns:
// after the last ", " or "; " (else blank) that leaves the row at least half
// full, else at the width. Every row after the first begins with two blanks,
// so that the rows of one value read as one.
std::vector<std::string> wrapText(std::string_view text, std::size_t width);

}  // namespace tarno

#pragma once
#include <string>
#include <string_view>

namespace tarno {

// Text taken from input (an argument, a line of a file) as a message may
// echo it to a terminal: printable ASCII and UTF-8 characters from U+00A0
// on as they are; every other byte (control codes, DEL, the C1 codes, bytes
// that are not UTF-8) as \xHH, so that an escape sequence in the input never
// reaches the terminal as one.
std::string printableText(std::string_view text);

}  // namespace tarno

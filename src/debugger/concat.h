#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace tarno {

// Pieces of a message in one string, appended in turn: g++ 12 warns, wrongly,
// of overlapping copies in chains of operator+ on temporaries.
inline std::string concat(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (std::string_view piece : pieces) text += piece;
    return text;
}

}  // namespace tarno

/*
 * Copies text for display one UTF-8 character at a time, passing printable characters through and
 * spelling out the bytes of the others in hexadecimal.
 */
#include "console/printable_text.h"

#include <cstdint>

#include "console/cp437.h"
#include "console/format.h"

namespace tarno {

std::string printableText(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    while (!text.empty()) {
        const Utf8Character c = utf8Front(text);
        const bool keep = (c.codePoint >= 0x20 && c.codePoint < 0x7F) || c.codePoint >= 0xA0;
        if (keep) {
            shown.append(text.substr(0, c.length));
        } else {
            // Escapes go byte by byte: U+0085, two bytes in UTF-8, gives two of them.
            for (std::size_t i = 0; i < c.length; ++i) {
                const auto byte = static_cast<uint8_t>(text[i]);
                shown += "\\x";
                shown += hexDigit(byte >> 4);
                shown += hexDigit(byte);
            }
        }
        text.remove_prefix(c.length);
    }
    return shown;
}

}  // namespace tarno

#include "console/escape_controls.h"

#include "console/cp437.h"
#include "console/format.h"

namespace tarno {
namespace {

void appendByteEscape(std::string& out, unsigned char byte) {
    out += "\\x";
    out += hexDigit(byte >> 4);
    out += hexDigit(byte);
}

}  // namespace

std::string escapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto lead = static_cast<unsigned char>(text.front());
        if (lead >= 0x80) {
            const Utf8Character c = utf8Front(text);
            const bool c1Control = c.codePoint >= 0x80 && c.codePoint <= 0x9F;
            for (std::size_t i = 0; i < c.length; ++i) {
                if (c1Control) appendByteEscape(out, static_cast<unsigned char>(text[i]));
                else out += text[i];
            }
            text.remove_prefix(c.length);
            continue;
        }
        text.remove_prefix(1);
        switch (lead) {
            case '\\': out += "\\\\"; continue;
            case '\t': out += "\\t"; continue;
            case '\n': out += "\\n"; continue;
            case '\r': out += "\\r"; continue;
            default: break;
        }
        if (lead < 0x20 || lead == 0x7F) appendByteEscape(out, lead);
        else out += static_cast<char>(lead);
    }
    return out;
}

std::string escapeControlsInLines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (;;) {
        const std::size_t end = text.find('\n');
        out += escapeControls(text.substr(0, end));
        if (end == std::string_view::npos) return out;
        out += '\n';
        text.remove_prefix(end + 1);
    }
}

}  // namespace tarno

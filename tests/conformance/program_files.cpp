/*
 * Reads and writes whole files in binary mode, which leaves line endings as they are, and finds
 * the load address in Intel HEX text.
 */
#include "program_files.h"

#include <fstream>
#include <sstream>

#include "hex_text.h"

namespace tarno::conformance {

std::optional<std::string> readTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool writeTextFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

std::optional<uint16_t> firstRecordAddress(const std::string& hexText) {
    std::istringstream in(hexText);
    std::string line;
    while (std::getline(in, line)) {
        const auto start = line.find(':');
        if (start == std::string::npos) continue;
        // Eight digits hold the length, address and type: 03010000 means three data bytes at 0100.
        const auto bytes = bytesFromHex(line.substr(start + 1, 8));
        if (!bytes || bytes->size() < 4) return std::nullopt;
        // A first record without data, such as the end-of-file one, gives no start address.
        if ((*bytes)[0] == 0) return std::nullopt;
        return static_cast<uint16_t>((*bytes)[1] << 8 | (*bytes)[2]);
    }
    return std::nullopt;
}

}  // namespace tarno::conformance

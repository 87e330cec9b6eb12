/*
 * Converts between bytes and hex digits, two digits to a byte with the high one first, and uses
 * that to load Intel HEX lines into a memory image. addIntelHexRecords() checks the whole record
 * before it writes, so a malformed line leaves the image as it was.
 */
#include "hex_text.h"

#include <cstdio>

namespace tarno::conformance {

namespace {

int digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void appendByte(std::string& out, uint8_t b) {
    static constexpr char digits[] = "0123456789ABCDEF";
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
}

}  // namespace

std::optional<std::vector<uint8_t>> bytesFromHex(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    std::vector<uint8_t> out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = digit(text[i]);
        const int lo = digit(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return out;
}

std::string hexFromBytes(const std::vector<uint8_t>& bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) appendByte(out, b);
    return out;
}

bool addIntelHexRecords(std::string_view line, std::vector<uint8_t>& image) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    if (line.empty() || line[0] != ':') return false;
    const auto bytes = bytesFromHex(line.substr(1));
    // Five bytes are the least a record has: length, two address bytes, type and checksum.
    if (!bytes || bytes->size() < 5) return false;
    const auto& r = *bytes;
    const std::size_t n = r[0];
    if (r.size() != n + 5) return false;
    uint8_t sum = 0;
    for (uint8_t b : r) sum = static_cast<uint8_t>(sum + b);
    // The checksum brings the sum of the record to 0 modulo 256: 00 00 00 01 needs FF.
    if (sum != 0) return false;
    // Other types, such as the end-of-file record 01, are accepted without touching the image.
    if (r[3] != 0x00) return true;
    const std::size_t address = static_cast<std::size_t>(r[1]) << 8 | r[2];
    for (std::size_t i = 0; i < n; ++i)
        if (address + i < image.size()) image[address + i] = r[4 + i];
    return true;
}

}  // namespace tarno::conformance

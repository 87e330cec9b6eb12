#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarno::conformance {

// "0A1B..." to bytes; nullopt on an odd length or a non-hex character.
std::optional<std::vector<uint8_t>> bytesFromHex(std::string_view text);

std::string hexFromBytes(const std::vector<uint8_t>& bytes);

// Adds the data records of an Intel HEX text into a 64 KB image; records
// outside [0, image.size()) are ignored. False on a malformed record.
bool addIntelHexRecords(std::string_view line, std::vector<uint8_t>& image);

}  // namespace tarno::conformance

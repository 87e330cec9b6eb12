#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace tarno::conformance {

std::optional<std::string> readTextFile(const std::string& path);
bool writeTextFile(const std::string& path, const std::string& text);

// The address of the first data record of an Intel HEX file: where TARNO
// sets the PC after loading it.
std::optional<uint16_t> firstRecordAddress(const std::string& hexText);

}  // namespace tarno::conformance

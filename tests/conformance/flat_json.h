#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tarno::conformance {

// The batch-mode report is one JSON object of numbers, strings and one level
// of nested objects. Keys of nested objects are flattened as "outer.inner";
// every value is kept as its text (strings unquoted and unescaped).
using FlatJson = std::map<std::string, std::string>;

std::optional<FlatJson> parseFlatJson(std::string_view text, std::string& error);

}  // namespace tarno::conformance

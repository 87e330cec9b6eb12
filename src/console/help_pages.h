#pragma once
#include <span>
#include <string_view>

namespace tarno {

// A help page: the first line is the title, the others the body.
struct HelpPage {
    std::span<const std::string_view> lines;
    std::string_view title() const { return lines.front(); }
    std::span<const std::string_view> body() const { return lines.subspan(1); }
};

enum class HelpPageId { EmulatorCommands, EditorCommands, ChangeCommands, StringInput, TracebackCommands };

const HelpPage& helpPage(HelpPageId id);

}  // namespace tarno

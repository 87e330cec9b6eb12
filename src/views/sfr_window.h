#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/console.h"
#include "cpu/state.h"

namespace tarno {

// One register of the SFR window's list.
struct SfrListEntry {
    uint8_t address;
    std::string_view name;
};

// The list in its stored form: each name preceded by its address byte (80 up,
// so it also ends the name before it), a 0 byte or the end closing the last.
class SfrList {
public:
    explicit constexpr SfrList(std::string_view bytes) : bytes_(bytes) {}
    // The bytes with bit 7 set.
    std::size_t size() const;
    std::optional<SfrListEntry> entry(std::size_t index) const;

private:
    std::string_view bytes_;
};

// The list stands in columns of 20; only the selected column carries letters.
inline constexpr std::size_t sfrRowsPerColumn = 20;
inline constexpr int sfrColumnWidth = 17;
inline constexpr int sfrWindowX = 6, sfrWindowY = 1, sfrWindowHeight = 22;

constexpr std::size_t sfrColumnCount(std::size_t entries) {
    return (entries + sfrRowsPerColumn - 1) / sfrRowsPerColumn;
}
constexpr int sfrWindowWidth(std::size_t entries) {
    return static_cast<int>(sfrColumnCount(entries)) * sfrColumnWidth + 2;
}

// The entry a letter names in the selected column, if there is one.
std::optional<std::size_t> sfrEntryForLetter(const SfrList& list, std::size_t column, KeyCode letter);

// Draws every row, reading each register once, in list order, as an
// instruction would (readDirect): reading SCON can set TI, for instance.
void drawSfrList(Console& console, WindowHandle window, Machine& m, const SfrList& list, std::size_t column);

}  // namespace tarno

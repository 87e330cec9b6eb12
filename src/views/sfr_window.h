#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "console/console.h"
#include "console/key_bindings.h"
#include "cpu/state.h"
#include "views/sfr_names.h"
#include "views/view_context.h"

namespace tarno {

// The registers the SFR window lists, a part of the name table.
using SfrList = std::span<const SfrName>;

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

// What a key does in the window: the letters of the rows, A on, ask for a
// new value of the row's register.
enum class SfrAction : uint8_t { Leave, NextColumn, ChangeRow };

inline constexpr auto sfrWindowKeys = [] {
    std::array<KeyBinding<SfrAction>, 2 + sfrRowsPerColumn> keys{{
        {key::Esc, SfrAction::Leave},
        {' ', SfrAction::NextColumn},
    }};
    for (std::size_t row = 0; row < sfrRowsPerColumn; ++row) {
        keys[2 + row] = {static_cast<KeyCode>('A' + row), SfrAction::ChangeRow};
    }
    return keys;
}();

// The entry a letter names in the selected column, if there is one.
std::optional<std::size_t> sfrEntryForLetter(SfrList list, std::size_t column, KeyCode letter);

// Draws every row, reading each register once, in list order, as an
// instruction would (readDirect): reading SCON can set TI, for instance.
void drawSfrList(Console& console, WindowHandle window, Machine& m, SfrList list, std::size_t column);

// The SFR window on a list of registers until Esc: a letter asks for a new
// value, Space selects the next column (kept in column for the next use).
// Every key redraws the list.
void editSfrs(ViewContext& view, SfrList list, std::size_t& column);

}  // namespace tarno

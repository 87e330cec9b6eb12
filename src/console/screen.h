#pragma once
#include <array>
#include <cstdint>

namespace tarno {

inline constexpr int screenColumns = 80;
inline constexpr int screenRows = 25;

// One character cell: a CP437 code and an attribute (background in the high
// nibble, foreground in the low).
struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 0x07;
    friend bool operator==(const Cell&, const Cell&) = default;
};

enum class CursorShape : uint8_t { Hidden, Line, Block };

// The in-memory text screen that windows draw into and a Terminal shows.
struct Screen {
    std::array<Cell, screenColumns * screenRows> cells{};
    int cursorX = 0;
    int cursorY = 0;
    CursorShape cursorShape = CursorShape::Line;

    Cell& at(int x, int y) { return cells[static_cast<std::size_t>(y * screenColumns + x)]; }
    const Cell& at(int x, int y) const { return cells[static_cast<std::size_t>(y * screenColumns + x)]; }
};

}  // namespace tarno

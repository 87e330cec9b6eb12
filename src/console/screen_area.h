#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "console/screen.h"

namespace tarno {

// A rectangle of screen cells; parts of it may lie off the screen.
struct ScreenRect {
    int left = 0, top = 0, width = 0, height = 0;
};

// The CP437 line-drawing codes of one border kind.
struct BorderGlyphs {
    uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};

// The border of a window's option byte, none when its border bits are clear.
std::optional<BorderGlyphs> borderGlyphs(uint8_t options);

bool onScreen(int x, int y);
// Writes one cell; cells off the screen are dropped.
void putCell(Screen& screen, int x, int y, Cell cell);
void fillArea(Screen& screen, ScreenRect area, Cell cell);
void drawBorder(Screen& screen, ScreenRect outer, const BorderGlyphs& glyphs, uint8_t attr);
// The cells of an area row by row; off-screen cells are kept as blanks so that
// the copy always has width * height entries.
std::vector<Cell> saveArea(const Screen& screen, ScreenRect area);
void restoreArea(Screen& screen, ScreenRect area, std::span<const Cell> cells);
// Moves the rows of an area up by one and blanks its last row.
void scrollAreaUp(Screen& screen, ScreenRect area, uint8_t attr);

}  // namespace tarno

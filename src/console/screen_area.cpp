/*
 * Draws on the in-memory screen in rectangles that may reach past its edges. Cells off the screen
 * are never touched: fillArea clips its bounds once, while the other routines test each cell with
 * onScreen, mostly through putCell. saveArea and restoreArea are a pair that walk an area in the
 * same row order, so a copy goes back cell for cell. Nothing here shows the result; the caller's
 * Screen is the only state changed.
 */
#include "console/screen_area.h"

#include <algorithm>
#include <array>

#include "console/console.h"

namespace tarno {

namespace {

constexpr std::array<BorderGlyphs, 3> borderTable{{
    {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA},  // 0x20: double lines
    {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3},  // 0x40: single lines
    {0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3},  // 0x60: double horizontal, single vertical
}};

}  // namespace

std::optional<BorderGlyphs> borderGlyphs(uint8_t options) {
    // The shift turns the border bits into 1 to 3, one more than the table index: 0x40 gives kind
    // 2, so entry 1, single lines.
    const int kind = (options & windowOption::BorderMask) >> 5;
    if (kind == 0) return std::nullopt;
    return borderTable[static_cast<std::size_t>(kind - 1)];
}

bool onScreen(int x, int y) { return x >= 0 && x < screenColumns && y >= 0 && y < screenRows; }

void putCell(Screen& screen, int x, int y, Cell cell) {
    if (onScreen(x, y)) screen.at(x, y) = cell;
}

void fillArea(Screen& screen, ScreenRect area, Cell cell) {
    // With left -3 and width 10 the columns run from 0 up to 7. An area wholly outside leaves x0
    // >= x1 and draws nothing.
    const int x0 = std::max(area.left, 0), x1 = std::min(area.left + area.width, screenColumns);
    const int y0 = std::max(area.top, 0), y1 = std::min(area.top + area.height, screenRows);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) screen.at(x, y) = cell;
    }
}

void drawBorder(Screen& screen, ScreenRect outer, const BorderGlyphs& g, uint8_t attr) {
    if (outer.width <= 0 || outer.height <= 0) return;
    const int right = outer.left + outer.width - 1;
    const int bottom = outer.top + outer.height - 1;
    for (int x = outer.left + 1; x < right; ++x) {
        putCell(screen, x, outer.top, {g.horizontal, attr});
        putCell(screen, x, bottom, {g.horizontal, attr});
    }
    for (int y = outer.top + 1; y < bottom; ++y) {
        putCell(screen, outer.left, y, {g.vertical, attr});
        putCell(screen, right, y, {g.vertical, attr});
    }
    // Corners come last and in this order: at width 1 left and right coincide, so the right-hand
    // glyphs remain.
    putCell(screen, outer.left, outer.top, {g.topLeft, attr});
    putCell(screen, right, outer.top, {g.topRight, attr});
    putCell(screen, outer.left, bottom, {g.bottomLeft, attr});
    putCell(screen, right, bottom, {g.bottomRight, attr});
}

std::vector<Cell> saveArea(const Screen& screen, ScreenRect area) {
    std::vector<Cell> cells;
    if (area.width <= 0 || area.height <= 0) return cells;
    cells.reserve(static_cast<std::size_t>(area.width * area.height));
    for (int y = area.top; y < area.top + area.height; ++y) {
        for (int x = area.left; x < area.left + area.width; ++x) {
            cells.push_back(onScreen(x, y) ? screen.at(x, y) : Cell{});
        }
    }
    return cells;
}

void restoreArea(Screen& screen, ScreenRect area, std::span<const Cell> cells) {
    if (area.width <= 0 || area.height <= 0) return;
    // A copy of another size, an empty one included, leaves the screen as it is.
    if (cells.size() != static_cast<std::size_t>(area.width * area.height)) return;
    std::size_t i = 0;
    for (int y = area.top; y < area.top + area.height; ++y) {
        // The index advances for off-screen cells too, keeping step with the blanks saved for
        // them.
        for (int x = area.left; x < area.left + area.width; ++x) putCell(screen, x, y, cells[i++]);
    }
}

void scrollAreaUp(Screen& screen, ScreenRect area, uint8_t attr) {
    if (area.width <= 0 || area.height <= 0) return;
    // Going downwards, each row is read before it is overwritten. At height 1 nothing moves and
    // the row is only blanked.
    for (int y = area.top; y < area.top + area.height - 1; ++y) {
        for (int x = area.left; x < area.left + area.width; ++x) {
            if (onScreen(x, y) && onScreen(x, y + 1)) screen.at(x, y) = screen.at(x, y + 1);
        }
    }
    fillArea(screen, {area.left, area.top + area.height - 1, area.width, 1}, {' ', attr});
}

}  // namespace tarno

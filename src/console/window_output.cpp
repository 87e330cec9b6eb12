#include "console/console.h"
#include "console/screen_area.h"

namespace tarno {

void Console::newLine(WindowRecord& w) {
    if (!(w.options & windowOption::LineFeedOnly)) w.cursorX = 0;
    if (w.cursorY + 1 < w.height) {
        ++w.cursorY;
    } else if (w.options & windowOption::Scroll) {
        scrollUpOf(w);
    }
}

void Console::putChar(uint8_t c) { putChar(c, active_); }

void Console::putChar(uint8_t c, WindowHandle handle) {
    WindowRecord* found = find(handle);
    if (!found) return;
    WindowRecord& w = *found;
    if (w.width <= 0 || w.height <= 0) {
        if (c == 0x07) terminal_.beep();
        return;
    }
    // A full row, a title drawn on the border or a record changed by its owner
    // may have left the position outside; output goes on from the nearest cell.
    if (w.cursorX >= w.width) w.cursorX = w.width - 1;
    if (w.cursorY >= w.height) w.cursorY = w.height - 1;
    if (w.cursorX < 0) w.cursorX = 0;
    if (w.cursorY < 0) w.cursorY = 0;
    switch (c) {
    case 0x07:
        terminal_.beep();
        return;
    case 0x0D:
        w.cursorX = 0;
        return;
    case 0x08:
        if (w.cursorX > 0) --w.cursorX;
        return;
    case 0x0A:
        newLine(w);
        return;
    default:
        break;
    }
    if (Cell* kept = cellOf(w, w.left + w.cursorX, w.top + w.cursorY)) *kept = {c, w.attribute};
    if (w.cursorX + 1 < w.width) {
        ++w.cursorX;
    } else if (w.options & windowOption::Wrap) {
        w.cursorX = 0;
        newLine(w);
    } else {
        // Just past the edge: further output lands on the last column, but a
        // row written to its end and then cleared to the end keeps its last
        // character.
        w.cursorX = w.width;
    }
}

void Console::putString(std::string_view s) { putString(s, active_); }

void Console::putString(std::string_view s, WindowHandle handle) {
    for (const char c : s) putChar(static_cast<uint8_t>(c), handle);
}

void Console::clearToEndOfLine() { clearToEndOfLine(active_); }

void Console::clearToEndOfLine(WindowHandle handle) {
    WindowRecord* w = find(handle);
    if (!w || w->cursorY < 0 || w->cursorY >= w->height || w->cursorX < 0) return;
    fillOf(*w, w->left + w->cursorX, w->top + w->cursorY, w->width - w->cursorX, 1, {' ', w->attribute});
}

void Console::gotoXY(int x, int y) { gotoXY(x, y, active_); }

void Console::gotoXY(int x, int y, WindowHandle handle) {
    WindowRecord* w = find(handle);
    if (!w || x < 0 || y < 0 || x >= w->width || y >= w->height) return;
    w->cursorX = x;
    w->cursorY = y;
    screen_.cursorX = w->left + x;
    screen_.cursorY = w->top + y;
}

void Console::updateCursor() {
    WindowRecord* w = find(active_);
    if (!w) return;
    screen_.cursorX = w->left + (w->cursorX >= w->width && w->width > 0 ? w->width - 1 : w->cursorX);
    screen_.cursorY = w->top + w->cursorY;
}

}  // namespace tarno

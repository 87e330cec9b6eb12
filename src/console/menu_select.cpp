/*
 * Shows a list of items in a window of its own and lets the user pick one by arrow keys, Home, End
 * or first letter. The window is sized from the items, each row is drawn once, and a key loop then
 * moves the highlighted bar until Enter or Esc. Both ways out pass through the one call that
 * closes the window. Enter gives 0 and stores the choice in index; Esc or an empty list gives -1
 * and leaves index alone.
 */
#include <algorithm>

#include "console/console.h"

namespace tarno {

namespace {

// Exchanges foreground and background: 0x70 becomes 0x07, the cast dropping the bits shifted past
// eight.
uint8_t swapNibbles(uint8_t attr) { return static_cast<uint8_t>((attr << 4) | (attr >> 4)); }

// Each item stands in a bar one blank wider than its text on both sides.
void drawItem(Console& console, WindowHandle window, int row, std::string_view item, bool current) {
    WindowRecord& w = console.record(window);
    const uint8_t normal = w.attribute;
    if (current) w.attribute = swapNibbles(normal);
    console.gotoXY(0, row, window);
    console.putChar(' ', window);
    console.putString(item, window);
    console.clearToEndOfLine(window);
    // The swapped attribute was set on the window itself, so without this later items would be
    // highlighted too.
    console.record(window).attribute = normal;
}

}  // namespace

int menuSelect(Console& console, int x, int y, WindowStyle style,
               std::span<const std::string_view> items, int& index) {
    if (items.empty()) return -1;
    const int count = static_cast<int>(items.size());
    std::size_t longest = 0;
    for (const std::string_view item : items) longest = std::max(longest, item.size());
    // A border takes one cell on each side, hence 2 more in both width and height.
    const int ring = (style >> 8) & windowOption::BorderMask ? 2 : 0;
    const int width = std::min(static_cast<int>(longest) + 2, screenColumns) + ring;
    // Items are drawn row by row and must not scroll or wrap.
    const auto menuStyle = static_cast<WindowStyle>(
        style & ~((windowOption::Scroll | windowOption::Wrap | windowOption::LineFeedOnly) << 8));
    const WindowHandle window = console.openWindow(x, y, width, count + ring, menuStyle);
    console.cursorOff();

    // An index out of range is pulled in: with 4 items, 9 starts at 3.
    int current = std::clamp(index, 0, count - 1);
    for (int i = 0; i < count; ++i) drawItem(console, window, i, items[static_cast<std::size_t>(i)], i == current);

    int result = -1;
    for (;;) {
        const KeyCode k = console.getKey();
        int next = current;
        if (k == key::Enter) {
            index = current;
            result = 0;
            break;
        }
        if (k == key::Esc) break;
        if (k == key::Up) {
            next = current == 0 ? count - 1 : current - 1;
        } else if (k == key::Down) {
            next = current == count - 1 ? 0 : current + 1;
        } else if (k == key::Home) {
            next = 0;
        } else if (k == key::End) {
            next = count - 1;
        } else if (key::isNamed(k)) {
            console.beep();
        } else {
            const KeyCode wanted = upperCaseKey(k);
            for (int i = 0; i < count; ++i) {
                const std::string_view item = items[static_cast<std::size_t>(i)];
                // The cast keeps characters from 0x80 up positive, as key codes have them. The
                // first match from the top wins, even over a later item with the same initial.
                if (!item.empty() && upperCaseKey(static_cast<unsigned char>(item[0])) == wanted) {
                    next = i;
                    break;
                }
            }
        }
        if (next != current) {
            drawItem(console, window, current, items[static_cast<std::size_t>(current)], false);
            drawItem(console, window, next, items[static_cast<std::size_t>(next)], true);
            current = next;
        }
    }
    console.closeWindow(window);
    return result;
}

}  // namespace tarno

#pragma once
#include <array>
#include <cstddef>

#include "console/console.h"

namespace tarno {

// The five entries of a style table, in their fixed order.
enum class WindowRole : std::size_t { Code, Registers, Memory, Messages, Popup };

struct WindowStyleTable {
    std::array<WindowStyle, 5> entries;
    constexpr WindowStyle operator[](WindowRole role) const {
        return entries[static_cast<std::size_t>(role)];
    }
};

inline constexpr WindowStyleTable colourStyles{{0xD017, 0xD057, 0xD047, 0xD330, 0xB067}};
inline constexpr WindowStyleTable monochromeStyles{{0xD007, 0xD007, 0xD007, 0xD307, 0xB007}};

// The banner's style, the same on every display, as are the prompts' (promptStyle).
inline constexpr WindowStyle bannerStyle = 0xB070;

// A permanent window, counted with its border.
struct WindowPlacement {
    int x, y, width, height;
    WindowRole role;
};

// Opened in this order; the message window comes last so that it is the
// active window whenever no pop-up is open.
inline constexpr std::array<WindowPlacement, 4> screenLayout{{
    {0, 0, 43, 18, WindowRole::Code},
    {43, 0, 16, 18, WindowRole::Registers},
    {59, 0, 21, 18, WindowRole::Memory},
    {0, 18, 80, 7, WindowRole::Messages},
}};

struct ScreenWindows {
    WindowHandle code;
    WindowHandle registers;
    WindowHandle memory;
    WindowHandle messages;
};

const WindowStyleTable& chooseStyleTable(bool monochrome);

// Opens the four permanent windows in layout order with their styles.
ScreenWindows openScreenWindows(Console& console, const WindowStyleTable& styles);
// Closes them in the same order; each close gives back the screen beneath.
void closeScreenWindows(Console& console, ScreenWindows& windows);

}  // namespace tarno

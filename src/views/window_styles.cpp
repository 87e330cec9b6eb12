/*
 * Picks a style table for the display, opens the permanent windows from the layout table and
 * closes them again.
 */
#include "views/window_styles.h"

namespace tarno {

const WindowStyleTable& chooseStyleTable(bool monochrome) {
    return monochrome ? monochromeStyles : colourStyles;
}

ScreenWindows openScreenWindows(Console& console, const WindowStyleTable& styles) {
    std::array<WindowHandle, screenLayout.size()> handles;
    for (std::size_t i = 0; i < screenLayout.size(); ++i) {
        const WindowPlacement& p = screenLayout[i];
        handles[i] = console.openWindow(p.x, p.y, p.width, p.height, styles[p.role]);
    }
    // The indices follow the order of screenLayout, so a reordered table without a matching change
    // here would hand out the wrong handles.
    return {handles[0], handles[1], handles[2], handles[3]};
}

void closeScreenWindows(Console& console, ScreenWindows& windows) {
    for (WindowHandle* handle : {&windows.code, &windows.registers, &windows.memory, &windows.messages}) {
        if (handle->valid()) console.closeWindow(*handle);
        *handle = WindowHandle{};
    }
}

}  // namespace tarno

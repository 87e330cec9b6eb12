/*
 * Draws the banner centred in a full-screen window, then holds it until a key comes or the passes
 * run out. openBanner leaves the window open and hands it to its caller.
 */
#include "shell/banner.h"

#include "console/prompts.h"
#include "views/window_styles.h"

namespace tarno {
namespace {

constexpr int bannerFirstRow = 6;
constexpr int bannerInnerWidth = screenColumns - 2;
constexpr int bannerWaitPasses = 100;
constexpr int bannerPassMs = 100;

}  // namespace

WindowHandle openBanner(Console& console) {
    const WindowHandle window = console.openWindow(0, 0, screenColumns, screenRows, bannerStyle);
    console.cursorOff();
    for (std::size_t i = 0; i < bannerLines.size(); ++i) {
        const std::string_view line = bannerLines[i];
        if (line.empty()) continue;
        console.gotoXY((bannerInnerWidth - static_cast<int>(line.size())) / 2,
                       bannerFirstRow + static_cast<int>(i));
        console.putString(line);
    }
    return window;
}

void bannerWait(Console& console) {
    int pass = 0;
    while (pass < bannerWaitPasses) {
        // The key test runs on hidden passes too, so a key ends the wait even while the pass count
        // stands still.
        if (console.testKey() != key::None) return;
        // Time behind the small-terminal notice does not count: the banner
        // has not been seen yet.
        if (console.screenVisible()) ++pass;
        pause(bannerPassMs);
    }
}

}  // namespace tarno

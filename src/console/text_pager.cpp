/*
 * Shows a list of text rows one page at a time in a window and returns once the user closes it.
 * Each pass of the loop draws the title and the visible rows, then waits for a key and turns it
 * into the next top row; a negative one ends the loop.
 */
#include "console/text_pager.h"

#include <algorithm>

#include "console/prompts.h"

namespace tarno {

namespace {

constexpr std::size_t longestTitleName = 40;

std::string pageTitle(std::string_view title, int top, int shown, int total) {
    std::string text(title.substr(0, longestTitleName));
    // Rows count from 0 inside but from 1 here: top 20 with 20 shown of 50 reads "rows 21-40 of
    // 50".
    text += ": rows " + std::to_string(top + 1) + "-" + std::to_string(top + shown) + " of " + std::to_string(total);
    return text + ", PgUp PgDn, Esc";
}

// Where the view's first row goes after a key, or -1 when the key closes it.
int movedTop(KeyCode key, int top, int last) {
    switch (key) {
        case key::Up: return std::max(top - 1, 0);
        case key::Down: return std::min(top + 1, last);
        case key::PgUp: return std::max(top - pagerRows, 0);
        // With 50 rows last is 30, so a page down from 20 stops at 30 and the view stays full.
        case key::PgDn: return std::min(top + pagerRows, last);
        case key::Home: return 0;
        case key::End: return last;
        case key::Esc:
        case key::Enter: return -1;
        default: return top;
    }
}

}  // namespace

void showTextPages(Console& console, std::string_view title, std::span<const std::string> rows) {
    const int total = static_cast<int>(rows.size());
    const int shown = std::min(total, pagerRows);
    // Zero when all rows fit, so no key can then move the view.
    const int last = total - shown;
    const WindowHandle window = console.openWindow(1, (24 - (shown + 1)) / 2, pagerColumns + 2, shown + 2, helpStyle);
    console.cursorOff();
    // Padded to the longest, so that a shorter one covers what a longer one wrote into the border.
    const std::size_t titleWidth = pageTitle(title, last, shown, total).size();
    for (int top = 0; top >= 0; top = movedTop(waitKey(console), top, last)) {
        std::string text = pageTitle(title, top, shown, total);
        text.resize(titleWidth, ' ');
        drawWindowTitle(console, text);
        for (int i = 0; i < shown; ++i) {
            console.gotoXY(0, i);
            console.putString(std::string_view(rows[static_cast<std::size_t>(top + i)]).substr(0, pagerColumns));
            // Erases what a longer row of the previous view left here.
            console.clearToEndOfLine();
        }
    }
    console.closeWindow(window);
}

}  // namespace tarno

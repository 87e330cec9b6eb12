/*
 * Shows a list of registers in a pop-up and lets a letter pick one to change. The edit loop draws
 * the list, waits for a key and turns a letter into an index into the same list, so drawing and
 * picking must share one row and column layout. Values are not kept between passes: a write shows
 * up when the next pass reads the register again.
 */
#include "views/sfr_window.h"

#include <string>

#include "console/format.h"
#include "console/prompts.h"
#include "cpu/addressing.h"

namespace tarno {

std::optional<std::size_t> sfrEntryForLetter(SfrList list, std::size_t column, KeyCode letter) {
    const KeyCode upper = upperCaseKey(letter);
    if (boundAction(sfrWindowKeys, upper) != SfrAction::ChangeRow) return std::nullopt;
    // Entries run down each column: C in column 0 is entry 2, in column 1 entry 22. The last
    // column may be partly filled, hence the range check that follows.
    const std::size_t index = column * sfrRowsPerColumn + static_cast<std::size_t>(upper - 'A');
    if (index >= list.size()) return std::nullopt;
    return index;
}

void drawSfrList(Console& console, WindowHandle window, Machine& m, SfrList list, std::size_t column) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        const SfrName& entry = list[i];
        const std::size_t entryColumn = i / sfrRowsPerColumn;
        const std::size_t row = i % sfrRowsPerColumn;
        console.gotoXY(static_cast<int>(entryColumn) * sfrColumnWidth + 1, static_cast<int>(row), window);
        if (entryColumn == column) {
            console.printWindow(window, "%c:", static_cast<char>('A' + row));
        } else {
            // Blanks overwrite the letters left from when this column was selected.
            console.putString("  ", window);
        }
        console.printWindow(window, " %-8s -%02x", entry.name, unsigned{readDirect(m, entry.address)});
    }
}

void editSfrs(ViewContext& view, SfrList list, std::size_t& column) {
    Console& console = view.console;
    Machine& m = view.machine;
    const std::size_t entries = list.size();
    // An empty list has zero columns, and the remainder taken for Space would divide by zero.
    if (entries == 0) return;
    const WindowHandle window = console.openWindow(sfrWindowX, sfrWindowY, sfrWindowWidth(entries), sfrWindowHeight,
                                                   view.styles[WindowRole::Popup]);
    drawWindowTitle(console, "SFRs");
    for (;;) {
        drawSfrList(console, window, m, list, column);
        const KeyCode k = upperCaseKey(waitKey(console));
        const auto action = boundAction(sfrWindowKeys, k);
        if (action == SfrAction::Leave) break;
        if (action == SfrAction::NextColumn) {
            // With 25 entries there are two columns, so Space goes from 0 to 1 and back to 0.
            column = (column + 1) % sfrColumnCount(entries);
            continue;
        }
        const auto index = sfrEntryForLetter(list, column, k);
        if (!index) continue;
        const SfrName& entry = list[*index];
        uint16_t value = 0;
        const std::string prompt = format("New value for %s? ", entry.name);
        if (enterNumber(console, prompt, 16, value) == numberAccepted) {
            writeDirect(m, entry.address, static_cast<uint8_t>(value));
        }
    }
    console.closeWindow(window);
}

}  // namespace tarno

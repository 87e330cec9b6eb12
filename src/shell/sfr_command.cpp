/*
 * Runs the SFR window as a loop that draws the list, waits for a key and acts on it until Esc. The
 * selected column is kept in the session, so the next opening starts from the one chosen last.
 */
#include "shell/sfr_command.h"

#include <string>

#include "console/format.h"
#include "console/prompts.h"
#include "cpu/addressing.h"
#include "shell/session.h"
#include "views/sfr_names.h"

namespace tarno {

void editSfrs(Session& session, const SfrList& list) {
    Console& console = session.console;
    Machine& m = *session.machine;
    const std::size_t entries = list.size();
    if (entries == 0) return;
    const WindowHandle window = console.openWindow(sfrWindowX, sfrWindowY, sfrWindowWidth(entries), sfrWindowHeight,
                                                   (*session.styles)[WindowRole::Popup]);
    drawWindowTitle(console, "SFRs");
    std::size_t& column = session.sfrColumn;
    for (;;) {
        drawSfrList(console, window, m, list, column);
        const KeyCode k = upperCaseKey(waitKey(console));
        if (k == key::Esc) break;
        if (k == ' ') {
            // Wraps round: with three columns, column 2 goes to (2 + 1) % 3 = 0.
            column = (column + 1) % sfrColumnCount(entries);
            continue;
        }
        const auto index = sfrEntryForLetter(list, column, k);
        // A key that matches no entry only redraws the list.
        if (!index) continue;
        const SfrListEntry entry = *list.entry(*index);
        uint16_t value = 0;
        const std::string prompt = format("New value for %s? ", entry.name);
        if (enterNumber(console, prompt, 16, value) == numberAccepted) {
            // The cast keeps the low eight bits: 1234h would be written as 34h.
            writeDirect(m, entry.address, static_cast<uint8_t>(value));
        }
    }
    console.closeWindow(window);
}

CommandFinish functionRegistersCommand(Session& session) {
    // The entry's address byte stands just before its name in the stored form.
    const SfrName& first = SfrNameTable::entries[SfrNameTable::firstSfrWindowEntry];
    // The subtraction holds only while the names are views into bytes itself; a name at offset 41
    // gives 40.
    const auto offset = static_cast<std::size_t>(first.name.data() - SfrNameTable::bytes.data()) - 1;
    editSfrs(session, SfrList(SfrNameTable::bytes.substr(offset)));
    return CommandFinish::Refresh;
}

}  // namespace tarno

/*
 * Lets the user put the serial port on the screen and keyboard or on one of two COM ports, and
 * pick the line rate. The menus change a copy of the links' setup, which goes to the links only at
 * the end, so Esc in either menu leaves the connection as it was. The row numbers tie the parts
 * together: the screen comes first, then Com1 and Com2, in the item list as in the conversions.
 */
#include "shell/serial_commands.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "console/escape_controls.h"
#include "console/prompts.h"
#include "io/line_rates.h"

namespace tarno {
namespace {

constexpr int menuColumn = 20;
constexpr int menuRow = 3;
constexpr int screenModeItem = 0;
constexpr int rateMenuWidth = 15;  // " 115200 baud " and the border

int itemOf(ComPort port) { return port == ComPort::Com1 ? 1 : 2; }
// Every row but 1 gives Com2, so the caller must sort out the screen's row 0 first.
ComPort portOf(int item) { return item == 1 ? ComPort::Com1 : ComPort::Com2; }

void sayLine(Session& session, std::string_view line) {
    session.console.putString("\n", session.windows.messages);
    // A device's name as the command line gave it.
    session.console.putString(escapeControls(line), session.windows.messages);
}

// The views point into the strings of items, which must stay alive and unchanged while the menu
// uses them.
std::vector<std::string_view> views(const std::vector<std::string>& items) {
    return std::vector<std::string_view>(items.begin(), items.end());
}

// The rate menu beside the first one; false on Esc.
bool chooseRate(Console& console, int column, uint32_t& baud) {
    std::vector<std::string> items;
    for (const uint32_t rate : standardLineRates) items.push_back(std::to_string(rate) + " baud");
    const auto current = std::ranges::find(standardLineRates, baud);
    // A rate missing from the table opens the menu on the default rate, which must itself be in
    // the table.
    int index = current == standardLineRates.end()
                    ? static_cast<int>(std::ranges::find(standardLineRates, defaultSerialBaud) -
                                       standardLineRates.begin())
                    : static_cast<int>(current - standardLineRates.begin());
    const auto shown = views(items);
    if (menuSelect(console, column, menuRow, promptStyle, shown, index) != 0) return false;
    baud = standardLineRates[static_cast<std::size_t>(index)];
    return true;
}

}  // namespace

std::vector<std::string> serialModeItems(const SerialLinks& links) {
    std::vector<std::string> items{"Screen and keyboard"};
    for (const ComPort port : {ComPort::Com1, ComPort::Com2}) {
        std::string item = std::string(comName(port)) + " " + links.deviceName(port);
        // A refused port keeps its row, since leaving it out would shift the numbers portOf relies
        // on.
        if (links.portRefusal(port)) item += " (hardware link)";
        items.push_back(std::move(item));
    }
    return items;
}

std::string serialSetupLine(const SerialLinks& links) {
    const SerialSetup& setup = links.serialSetup();
    if (!setup.physical) return "Serial port on the screen and keyboard";
    return "Serial port on " + std::string(comName(setup.port)) + " " + links.deviceName(setup.port) + " at " +
           std::to_string(setup.baud) + " baud";
}

CommandFinish setupSerialPort(Session& session) {
    Console& console = session.console;
    SerialLinks& links = session.serialLinks;
    SerialSetup setup = links.serialSetup();

    const std::vector<std::string> items = serialModeItems(links);
    const auto shown = views(items);
    int choice = setup.physical ? itemOf(setup.port) : screenModeItem;
    // Further left for long device names, so that the whole menu is on the screen.
    const int widest = static_cast<int>(std::ranges::max(items, {}, &std::string::size).size());
    // The 4 is room beside the text. On 80 columns, a widest item of 30 leaves 46, held to 20; one
    // of 70 gives column 6.
    const int column = std::clamp(screenColumns - (widest + 4), 0, menuColumn);
    if (menuSelect(console, column, menuRow, promptStyle, shown, choice) != 0) return CommandFinish::Refresh;

    if (choice == screenModeItem) {
        setup.physical = false;
    } else {
        setup.physical = true;
        setup.port = portOf(choice);
        // Asked before the rate menu, so that nobody picks a rate for a port that cannot be had.
        if (const auto refusal = links.portRefusal(setup.port)) {
            sayLine(session, *refusal);
            return CommandFinish::Refresh;
        }
        // Beside the first menu, or over it where the screen ends.
        const int rateColumn = std::min(column + widest + 4, screenColumns - rateMenuWidth);
        if (!chooseRate(console, rateColumn, setup.baud))
            return CommandFinish::Refresh;
    }
    // A refusal has been told by the links themselves.
    if (links.connectSerial(setup)) sayLine(session, serialSetupLine(links));
    return CommandFinish::Refresh;
}

}  // namespace tarno

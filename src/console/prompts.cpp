#include "console/prompts.h"

#include <chrono>
#include <cstdint>
#include <thread>

namespace tarno {
namespace {

constexpr int promptRow = 10;
constexpr uint8_t titleAttribute = 0x70;

int centredColumn(int width) { return (screenColumns - width) / 2; }

// The value of a typed digit character, or -1 when the key is no digit at all.
int digitValue(KeyCode key) {
    if (key::isNamed(key)) return -1;
    const KeyCode c = upperCaseKey(key);
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A') return c - 'A' + 10;
    return -1;
}

}  // namespace

void pause(int ms) {
    const int ticks = pauseTicks(ms);
    if (ticks > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ticks * clockTickMs));
}

KeyCode waitKey(Console& console) {
    console.updateCursor();
    if (const KeyCode key = console.testKey(); key != key::None) return key;
    // Testing once a clock tick until a key comes gives the first key that
    // comes; waiting for it in the terminal's poll gives the same key at once
    // and keeps an idle program asleep instead of waking every tick.
    return console.getKey();
}

int enterNumber(Console& console, std::string_view prompt, int base, uint16_t& value) {
    const int digitLimit = base == 10 ? 5 : 4;
    const int width = digitLimit + static_cast<int>(prompt.size()) + 3;
    const WindowHandle window = console.openWindow(centredColumn(width), promptRow, width, 3, promptStyle);
    console.putString(prompt);
    console.cursorLine();

    int digits = 0;
    uint16_t number = 0;
    for (;;) {
        const KeyCode key = waitKey(console);
        if (key == key::Enter) {
            console.closeWindow(window);
            if (digits == 0) return key::Enter;
            value = number;
            return numberAccepted;
        }
        if (key == key::Esc) {
            console.closeWindow(window);
            return key::Esc;
        }
        if (key == key::Backspace || key == key::Left) {
            if (digits > 0) {
                console.putString("\b \b");
                --digits;
                number = static_cast<uint16_t>(number / base);
            }
            continue;
        }
        const int digit = digitValue(key);
        if (digit < 0 || digit >= base || digits == digitLimit) continue;
        // Five decimal digits reach past 16 bits: a digit that would is not
        // taken, so that what the box shows is the value, never wrapped.
        const uint32_t longer = uint32_t{number} * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit);
        if (longer > UINT16_MAX) continue;
        console.putChar(static_cast<uint8_t>(key));  // as typed: f stays lower case
        ++digits;
        number = static_cast<uint16_t>(longer);
    }
}

bool confirm(Console& console, std::string_view question) {
    const int width = static_cast<int>(question.size()) + 6;
    const WindowHandle window = console.openWindow(centredColumn(width), promptRow, width, 3, promptStyle);
    console.printWindow(window, "%s ? Y", question);
    for (;;) {
        const KeyCode key = upperCaseKey(waitKey(console));
        if (key == 'Y' || key == key::Enter) {
            console.closeWindow(window);
            return true;
        }
        if (key == 'N' || key == key::Esc) {
            console.closeWindow(window);
            return false;
        }
    }
}

void showHelp(Console& console, const HelpPage& page) {
    const auto body = page.body();
    const int bodyLines = static_cast<int>(body.size());
    const WindowHandle window =
        console.openWindow(7, (24 - (bodyLines + 1)) / 2, 66, bodyLines + 2, helpStyle);
    drawWindowTitle(console, page.title());
    console.cursorOff();
    for (int i = 0; i < bodyLines; ++i) {
        console.gotoXY(1, i);
        console.putString(body[static_cast<std::size_t>(i)]);
    }
    while (waitKey(console) != key::Esc) {
    }
    console.closeWindow(window);
}

void drawWindowTitle(Console& console, std::string_view text) {
    WindowRecord& window = console.record(console.activeWindow());
    const uint8_t attribute = window.attribute;
    const uint8_t options = window.options;
    const int left = window.left, top = window.top, width = window.width, height = window.height;
    // Writing through a frame whose first row is the border line puts the
    // title into the border with the ordinary output path.
    window.attribute = titleAttribute;
    window.options = static_cast<uint8_t>(window.options & ~windowOption::BorderMask);
    window.top -= 1;
    window.height += 1;
    console.gotoXY(0, 0);
    console.printWindow(console.activeWindow(), " %s ", text);
    window.attribute = attribute;
    window.options = options;
    window.left = left;
    window.top = top;
    window.width = width;
    window.height = height;
}

}  // namespace tarno

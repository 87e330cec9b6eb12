/*
 * Reads an address typed at a popup prompt, as a plain hexadecimal number when the view has no
 * symbols and otherwise as text collected key by key for resolveAddress to interpret. enterAddress
 * gives the whole result; enterAddressValue builds on it, reducing the result to one value and a
 * key-like code, and writes notes and failures to the message window.
 */
#include "views/address_prompt.h"

#include "console/prompts.h"

namespace tarno {
namespace {

constexpr int promptRow = 10;
constexpr std::size_t fieldLength = 32;

bool nameCharacter(KeyCode key) {
    // Named keys and codes above 7E must go first: the cast to char below could turn a larger code
    // into an accepted letter.
    if (key::isNamed(key) || key > 0x7E) return false;
    const char c = static_cast<char>(key);
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '.' ||
           c == ':' || c == '$' || c == '-';
}

AddressEntry answered(AddressAnswer answer, std::optional<uint16_t> address = std::nullopt) {
    AddressEntry entry;
    entry.answer = answer;
    if (address) entry.addresses.push_back(*address);
    return entry;
}

}  // namespace

AddressEntry enterAddress(ViewContext& view, std::string_view prompt, AddressUse use) {
    Console& console = view.console;
    if (view.symbols == nullptr) {
        uint16_t value = 0;
        const int answer = enterNumber(console, prompt, 16, value);
        if (answer == key::Esc) return answered(AddressAnswer::Escaped);
        if (answer == key::Enter) return {};
        return answered(AddressAnswer::Accepted, value);
    }
    // For "Edit address? " this gives 32 + 14 + 3 = 49 columns.
    const int width = static_cast<int>(fieldLength + prompt.size()) + 3;
    const WindowHandle window = console.openWindow((screenColumns - width) / 2, promptRow, width, 3, promptStyle);
    console.putString(prompt);
    console.cursorLine();
    std::string text;
    for (;;) {
        const KeyCode key = waitKey(console);
        if (key == key::Enter) {
            console.closeWindow(window);
            return resolveAddress(view.symbols, text, use);
        }
        if (key == key::Esc) {
            console.closeWindow(window);
            return answered(AddressAnswer::Escaped);
        }
        if (key == key::Backspace || key == key::Left) {
            if (!text.empty()) {
                // Steps back, blanks the character and steps back again, so the screen keeps
                // matching text.
                console.putString("\b \b");
                text.pop_back();
            }
            continue;
        }
        // A 33rd character is dropped before the echo, so nothing shows that text lacks.
        if (!nameCharacter(key) || text.size() == fieldLength) continue;
        text.push_back(static_cast<char>(key));
        console.putChar(static_cast<uint8_t>(key));
    }
}

int enterAddressValue(ViewContext& view, std::string_view prompt, uint16_t& value) {
    const AddressEntry entry = enterAddress(view, prompt);
    switch (entry.answer) {
    case AddressAnswer::EnterAlone: return key::Enter;
    case AddressAnswer::Escaped: return key::Esc;
    case AddressAnswer::Unknown:
        view.console.putString("\n" + entry.message, view.windows.messages);
        view.console.clearToEndOfLine(view.windows.messages);
        // Reported as Esc, so a caller sees a cancelled prompt and value stays untouched.
        return key::Esc;
    case AddressAnswer::Accepted:
        if (!entry.note.empty()) {
            view.console.putString("\n" + entry.note, view.windows.messages);
            view.console.clearToEndOfLine(view.windows.messages);
        }
        // Further addresses of the entry are dropped.
        value = entry.addresses.front();
        return numberAccepted;
    }
    return key::Esc;
}

}  // namespace tarno

/*
 * Turns what is typed at an address prompt into program addresses. enterAddress collects the text
 * in a small window, or leaves the work to enterNumber when there are no symbols. resolveAddress
 * then tries the text as a C line, as a name and as hexadecimal, in that order. enterAddressValue
 * reduces the entry to one value and a key code.
 */
#include "views/address_prompt.h"

#include <charconv>

#include "console/prompts.h"

namespace tarno {
namespace {

constexpr int promptRow = 10;
constexpr std::size_t fieldLength = 32;

bool nameCharacter(KeyCode key) {
    // Refusing named keys and codes above 7E first means the cast to char below loses nothing.
    if (key::isNamed(key) || key > 0x7E) return false;
    const char c = static_cast<char>(key);
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '.' ||
           c == ':' || c == '$' || c == '-';
}

std::optional<uint16_t> hexValue(std::string_view text) {
    if (text.empty() || text.size() > 4) return std::nullopt;
    uint16_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // The whole text must be digits: `12G` stops at the G and `0x12` at the x, so both give
    // nothing.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

AddressEntry resolveAddress(const ProgramSymbols* symbols, std::string_view text) {
    AddressEntry entry;
    if (text.empty()) return entry;
    if (symbols != nullptr) {
        // `demo.c:27`
        if (const auto colon = text.rfind(':'); colon != std::string_view::npos && colon > 0) {
            uint32_t line = 0;
            const std::string_view number = text.substr(colon + 1);
            const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), line);
            // Only a complete decimal number after the last colon makes this a C line;
            // `demo.c:main` goes on to the name lookup. Once it is a line the answer is final:
            // without code there it is Unknown, and neither a name nor hexadecimal is tried.
            if (error == std::errc{} && end == number.data() + number.size() && !number.empty()) {
                entry.addresses = addressesOfLine(*symbols, text.substr(0, colon), line);
                entry.answer = entry.addresses.empty() ? AddressAnswer::Unknown : AddressAnswer::Accepted;
                if (entry.addresses.empty()) entry.message = "No code for " + std::string(text);
                return entry;
            }
        }
        const auto named = addressesOfName(*symbols, text);
        if (!named.empty()) {
            entry.answer = AddressAnswer::Accepted;
            // A name gives one address even when several match, while a C line keeps all of its
            // addresses.
            entry.addresses.push_back(static_cast<uint16_t>(named.front().address));
            return entry;
        }
    }
    if (const auto value = hexValue(text)) {
        entry.answer = AddressAnswer::Accepted;
        entry.addresses.push_back(*value);
        return entry;
    }
    entry.answer = AddressAnswer::Unknown;
    entry.message = symbols == nullptr ? "No symbols loaded: " + std::string(text) + " is not an address"
                                       : "No symbol " + std::string(text);
    return entry;
}

AddressEntry enterAddress(ViewContext& view, std::string_view prompt) {
    Console& console = view.console;
    if (view.symbols == nullptr) {
        uint16_t value = 0;
        const int answer = enterNumber(console, prompt, 16, value);
        if (answer == key::Esc) return {AddressAnswer::Escaped, {}, {}};
        // A default entry means EnterAlone with no addresses.
        if (answer == key::Enter) return {};
        return {AddressAnswer::Accepted, {value}, {}};
    }
    const int width = static_cast<int>(fieldLength + prompt.size()) + 3;
    const WindowHandle window = console.openWindow((screenColumns - width) / 2, promptRow, width, 3, promptStyle);
    console.putString(prompt);
    console.cursorLine();
    std::string text;
    // Runs until Enter or Esc, which both close the window before returning. The other accepted
    // keys change the text and the screen together, so that what is shown is what will be
    // resolved.
    for (;;) {
        const KeyCode key = waitKey(console);
        if (key == key::Enter) {
            console.closeWindow(window);
            return resolveAddress(view.symbols, text);
        }
        if (key == key::Esc) {
            console.closeWindow(window);
            return {AddressAnswer::Escaped, {}, {}};
        }
        if (key == key::Backspace || key == key::Left) {
            if (!text.empty()) {
                // Steps back, blanks the character and steps back again. With an empty text
                // nothing is written, which keeps the prompt itself from being erased.
                console.putString("\b \b");
                text.pop_back();
            }
            continue;
        }
        // A full field ignores further characters, but Backspace, Enter and Esc still work because
        // they are handled above.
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
        // The caller sees the same answer as for a cancelled prompt; only the message tells them
        // apart.
        return key::Esc;
    // Taking the front needs at least one address, which each path that answers Accepted provides.
    case AddressAnswer::Accepted: value = entry.addresses.front(); return numberAccepted;
    }
    return key::Esc;
}

}  // namespace tarno

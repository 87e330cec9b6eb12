#include <algorithm>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "console/screen_area.h"

namespace tarno {

namespace {

struct Field {
    int screenX = 0, screenY = 0;  // first cell of the field on the screen
    std::size_t width = 0;
    std::size_t inside = 0;        // positions that lie within the window's interior
    uint8_t attribute = 0x07;
    std::vector<Cell> beyond;      // the screen under the positions past the interior
};

// The text as the field edits it: one entry per character, the bytes of a
// UTF-8 character or one byte that is not valid UTF-8, so that the bytes
// come back exactly as they were, while each position shows one CP437 code.
using Characters = std::vector<std::string>;

Characters splitCharacters(std::string_view text) {
    Characters characters;
    while (!text.empty()) {
        const std::size_t length = utf8Front(text).length;
        characters.emplace_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return characters;
}

std::string joinCharacters(const Characters& characters) {
    std::string text;
    for (const std::string& c : characters) text += c;
    return text;
}

Field makeField(Console& console, int x, int y, uint8_t flags) {
    const WindowRecord& w = console.record(console.activeWindow());
    Field field{w.left + x, w.top + y, static_cast<std::size_t>(flags & 0x7F), 0, w.attribute, {}};
    const int room = std::max(0, w.left + w.width - field.screenX);
    field.inside = std::min(field.width, static_cast<std::size_t>(room));
    for (std::size_t i = field.inside; i < field.width; ++i) {
        const int sx = field.screenX + static_cast<int>(i);
        field.beyond.push_back(onScreen(sx, field.screenY) ? console.screen().at(sx, field.screenY) : Cell{});
    }
    return field;
}

// The field is drawn on the screen directly rather than through the window's
// output position, so that a field reaching past the window's right edge
// still shows every character and the cursor. Past the interior, where the
// border or another window stands, only typed text covers the screen.
void drawField(Console& console, const Field& field, const Characters& text, std::size_t cursor) {
    Screen& screen = console.screen();
    for (std::size_t i = 0; i < field.width; ++i) {
        const int sx = field.screenX + static_cast<int>(i);
        if (i < text.size()) {
            putCell(screen, sx, field.screenY, {static_cast<uint8_t>(utf8ToCp437(text[i])[0]), field.attribute});
        } else if (i < field.inside) {
            putCell(screen, sx, field.screenY, {' ', field.attribute});
        } else {
            putCell(screen, sx, field.screenY, field.beyond[i - field.inside]);
        }
    }
    screen.cursorX = field.screenX + static_cast<int>(cursor);
    screen.cursorY = field.screenY;
    if (console.insertMode) console.cursorBlock();
    else console.cursorLine();
}

// A printable ASCII character, or a CP437 character (0x80-0xFF), whose
// UTF-8 form goes into the text.
bool accepted(KeyCode k, bool digitsOnly) {
    if (key::isNamed(k) || k < 0x20 || k == 0x7F || k > 0xFF) return false;
    return !digitsOnly || (k >= '0' && k <= '9');
}

}  // namespace

KeyCode inputString(Console& console, int x, int y, std::string& bytes, uint8_t flags) {
    Field field = makeField(console, x, y, flags);
    const bool digitsOnly = (flags & 0x80) != 0;
    if (field.width == 0) return key::Enter;
    Characters text = splitCharacters(bytes);
    if (text.size() > field.width) text.resize(field.width);
    bytes = joinCharacters(text);
    const std::size_t last = field.width - 1;
    std::size_t cursor = 0;

    for (;;) {
        drawField(console, field, text, cursor);
        const KeyCode k = console.getKey();
        if (k == key::Left) {
            if (cursor > 0) --cursor;
        } else if (k == key::Right) {
            if (cursor < text.size() && cursor < last) ++cursor;
        } else if (k == key::Backspace) {
            if (cursor > 0) {
                text.erase(text.begin() + static_cast<std::ptrdiff_t>(cursor - 1));
                --cursor;
            }
        } else if (k == key::Del) {
            if (cursor < text.size()) text.erase(text.begin() + static_cast<std::ptrdiff_t>(cursor));
        } else if (k == key::Ins) {
            console.insertMode = !console.insertMode;
        } else if (k == key::Home) {
            cursor = 0;
        } else if (k == key::End) {
            cursor = std::min(text.size(), last);
        } else if (k == key::PgUp) {
            text.clear();
            cursor = 0;
        } else if (k == key::PgDn) {
            if (cursor < text.size()) text.resize(cursor);
        } else if (k == key::Enter || k == key::Esc || key::isNamed(k)) {
            // What lies past the window is not the window's to keep.
            for (std::size_t i = field.inside; i < field.width; ++i)
                putCell(console.screen(), field.screenX + static_cast<int>(i), field.screenY, field.beyond[i - field.inside]);
            return k;
        } else if (accepted(k, digitsOnly)) {
            const std::string c = cp437ToUtf8(static_cast<uint8_t>(k));
            if (console.insertMode) {
                text.insert(text.begin() + static_cast<std::ptrdiff_t>(cursor), c);
                if (text.size() > field.width) text.pop_back();
            } else if (cursor < text.size()) {
                text[cursor] = c;
            } else {
                text.push_back(c);
            }
            if (cursor < last) ++cursor;
        }
        bytes = joinCharacters(text);
    }
}

}  // namespace tarno

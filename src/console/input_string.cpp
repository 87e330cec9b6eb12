#include <algorithm>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "console/screen_area.h"

namespace tarno {

namespace {

// Where the field stands: only the cells inside the window's interior are
// ever drawn, so that no field, however long its text, covers the border or
// another window. A text longer than those cells scrolls sideways in them.
struct FieldArea {
    int screenX = 0, screenY = 0;  // first cell of the field on the screen
    std::size_t shown = 0;         // cells of the field inside the interior
    uint8_t attribute = 0x07;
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

std::size_t byteCount(const Characters& characters) {
    std::size_t bytes = 0;
    for (const std::string& c : characters) bytes += c.size();
    return bytes;
}

FieldArea fieldArea(Console& console, int x, int y, std::size_t length) {
    const WindowRecord& w = console.record(console.activeWindow());
    FieldArea area{w.left + x, w.top + y, 0, w.attribute};
    if (x < 0 || y < 0 || y >= w.height) return area;
    const int room = std::max(0, w.width - x);
    area.shown = std::min(length, static_cast<std::size_t>(room));
    return area;
}

uint8_t swapNibbles(uint8_t attr) { return static_cast<uint8_t>((attr << 4) | (attr >> 4)); }

// The first character shown, moved only as far as it takes to keep the cursor in view.
std::size_t scrolledStart(std::size_t start, std::size_t cursor, std::size_t shown) {
    if (shown == 0) return 0;
    if (cursor < start) return cursor;
    if (cursor >= start + shown) return cursor - shown + 1;
    return start;
}

// A selected preset shows in the swapped colours, as a selection does.
void drawField(Console& console, const FieldArea& area, const Characters& text, std::size_t start,
               std::size_t cursor, bool selected) {
    Screen& screen = console.screen();
    const uint8_t textAttribute = selected ? swapNibbles(area.attribute) : area.attribute;
    for (std::size_t i = 0; i < area.shown; ++i) {
        const int sx = area.screenX + static_cast<int>(i);
        const std::size_t at = start + i;
        if (at < text.size()) {
            putCell(screen, sx, area.screenY, {static_cast<uint8_t>(utf8ToCp437(text[at])[0]), textAttribute});
        } else {
            putCell(screen, sx, area.screenY, {' ', area.attribute});
        }
    }
    if (area.shown > 0) {
        screen.cursorX = area.screenX + static_cast<int>(cursor - start);
        screen.cursorY = area.screenY;
    }
    if (console.insertMode) console.cursorBlock();
    else console.cursorLine();
}

// A printable ASCII character, or a CP437 character (0x80-0xFF), whose
// UTF-8 form goes into the text.
bool accepted(KeyCode k, bool digitsOnly) {
    if (key::isNamed(k) || k < 0x20 || k == 0x7F || k > 0xFF) return false;
    return !digitsOnly || (k >= '0' && k <= '9');
}

bool isEditingKey(KeyCode k) {
    return k == key::Left || k == key::Right || k == key::Backspace || k == key::Del || k == key::Ins ||
           k == key::Home || k == key::End || k == key::PgUp || k == key::PgDn;
}

// Drops whole characters from the end until the text fits its limits.
void cutToLimits(Characters& text, const InputField& field) {
    if (text.size() > field.length) text.resize(field.length);
    std::size_t bytes = byteCount(text);
    while (bytes > field.maxBytes) {
        bytes -= text.back().size();
        text.pop_back();
    }
}

}  // namespace

KeyCode inputString(Console& console, int x, int y, std::string& bytes, InputField& field) {
    if (field.length == 0) return key::Enter;
    const FieldArea area = fieldArea(console, x, y, field.length);
    Characters text = splitCharacters(bytes);
    cutToLimits(text, field);
    bytes = joinCharacters(text);
    const std::size_t last = field.length - 1;
    std::size_t cursor = 0;
    std::size_t start = 0;

    for (;;) {
        start = scrolledStart(start, cursor, area.shown);
        drawField(console, area, text, start, cursor, field.presetSelected && !text.empty());
        const KeyCode k = console.getKey();
        if (isEditingKey(k)) field.presetSelected = false;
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
            return k;
        } else if (accepted(k, field.digitsOnly)) {
            if (field.presetSelected) {
                text.clear();
                cursor = 0;
                field.presetSelected = false;
            }
            const std::string c = cp437ToUtf8(static_cast<uint8_t>(k));
            const std::size_t replaced = !console.insertMode && cursor < text.size() ? text[cursor].size() : 0;
            // A character that would take the text past its byte limit is not taken.
            if (byteCount(text) - replaced + c.size() > field.maxBytes) continue;
            if (console.insertMode) {
                text.insert(text.begin() + static_cast<std::ptrdiff_t>(cursor), c);
                cutToLimits(text, field);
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

KeyCode inputString(Console& console, int x, int y, std::string& text, uint8_t flags) {
    InputField field{static_cast<std::size_t>(flags & 0x7F)};
    field.digitsOnly = (flags & 0x80) != 0;
    return inputString(console, x, y, text, field);
}

}  // namespace tarno

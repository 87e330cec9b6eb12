#include "views/memory_editor.h"

namespace tarno {
namespace {

constexpr int rowBytes = 16;
constexpr int hexColumn = 6;     // after "%04x  "
constexpr int asciiColumn = 55;  // after the 16 "%02x " and one space

char shownAsCharacter(uint8_t byte) { return byte >= 0x20 && byte <= 0x7E ? static_cast<char>(byte) : '.'; }

}  // namespace

void foldCursor(MemoryEditorView& view) {
    if (view.cursor > view.limit) view.cursor &= 0x00FF;
}

bool moveEditorCursor(MemoryEditorView& view, KeyCode key) {
    uint16_t& c = view.cursor;
    const auto moved = [&](int delta) { c = static_cast<uint16_t>(c + delta); };
    switch (key) {
    case key::Left: moved(-1); return true;
    case key::Right: moved(1); return true;
    case key::Up: moved(-0x10); return true;
    case key::Down: moved(0x10); return true;
    case key::PgUp: moved(-0x100); return true;
    case key::PgDn: moved(0x100); return true;
    // The start of the row, or of the previous row when already there.
    case key::Home: c = static_cast<uint16_t>((c - 1) & 0xFFF0); return true;
    // The end of the row, or of the next row when already there.
    case key::End: c = static_cast<uint16_t>((c + 1) | 0x000F); return true;
    case key::CtrlPgUp: c = 0x0000; return true;
    case key::CtrlPgDn: c = view.limit; return true;
    default: return false;
    }
}

void drawEditorRow(Console& console, const Machine& m, MemorySpace space, uint16_t address) {
    const auto first = static_cast<uint16_t>(address & 0xFFF0);
    std::string text = format("%04x  ", first);
    std::string characters;
    for (int k = 0; k < rowBytes; ++k) {
        const uint8_t byte = readMemoryByte(m, space, static_cast<uint16_t>(first + k));
        text += format("%02x ", byte);
        characters += shownAsCharacter(byte);
    }
    console.gotoXY(0, (first & 0xFF) / rowBytes);
    console.putString(text + " " + characters);
}

void drawEditorPage(Console& console, const Machine& m, MemorySpace space, uint16_t page) {
    for (int row = 0; row < 256 / rowBytes; ++row) {
        drawEditorRow(console, m, space, static_cast<uint16_t>(editorPage(page) + row * rowBytes));
    }
}

void placeEditorCursor(Console& console, const MemoryEditorView& view) {
    const int inRow = view.cursor & 0x0F;
    const int column = view.asciiMode ? asciiColumn + inRow : hexColumn + 3 * inRow;
    console.gotoXY(column, (view.cursor & 0xFF) / rowBytes);
}

}  // namespace tarno

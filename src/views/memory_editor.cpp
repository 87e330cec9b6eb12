#include "views/memory_editor.h"

#include "console/prompts.h"
#include "cpu/hex_number.h"
#include "views/address_prompt.h"

namespace tarno {
namespace {

constexpr int hexColumn = 6;     // after "%04x  "
constexpr int asciiColumn = 55;  // after the 16 "%02x " and one space
constexpr int lastInRow = editorRowBytes - 1;

char shownAsCharacter(uint8_t byte) { return byte >= 0x20 && byte <= 0x7E ? static_cast<char>(byte) : '.'; }

int editorRow(uint16_t address) { return (address & (editorPageBytes - 1)) / editorRowBytes; }

// True when the action moves the cursor, which it then has done.
bool moveCursor(MemoryEditorView& view, EditorAction action) {
    uint16_t& c = view.cursor;
    const auto moved = [&](int delta) { c = static_cast<uint16_t>(c + delta); };
    switch (action) {
    case EditorAction::ByteBack: moved(-1); return true;
    case EditorAction::ByteOn: moved(1); return true;
    case EditorAction::LineBack: moved(-editorRowBytes); return true;
    case EditorAction::LineOn: moved(editorRowBytes); return true;
    case EditorAction::PageBack: moved(-editorPageBytes); return true;
    case EditorAction::PageOn: moved(editorPageBytes); return true;
    // The start of the row, or of the previous row when already there.
    case EditorAction::RowStart: c = static_cast<uint16_t>((c - 1) & ~lastInRow); return true;
    // The end of the row, or of the next row when already there.
    case EditorAction::RowEnd: c = static_cast<uint16_t>((c + 1) | lastInRow); return true;
    case EditorAction::MemoryStart: c = 0x0000; return true;
    case EditorAction::MemoryEnd: c = view.limit; return true;
    default: return false;
    }
}

// A key typed over the cursor's byte. In ASCII mode every character key is
// stored as typed (Enter as 0A); in hexadecimal mode two digits make the byte
// and a second key that is no digit stores nothing. Either way the row is
// redrawn from memory and the cursor moves on; other keys are ignored.
void enterData(Console& console, Machine& m, MemorySpace space, MemoryEditorView& view, KeyCode key) {
    if (view.asciiMode) {
        if (key <= key::None || key >= 0x80) return;
        writeMemoryByte(m, space, view.cursor, static_cast<uint8_t>(key));
    } else {
        const unsigned high = hexDigitValue(key);
        if (high >= 16) return;
        console.putChar(static_cast<uint8_t>(key));
        // The second key is data whatever it is, never a command.
        const unsigned low = hexDigitValue(waitKey(console));
        if (low < 16) writeMemoryByte(m, space, view.cursor, static_cast<uint8_t>(high * 16 + low));
    }
    drawEditorRow(console, m, space, view.cursor);
    ++view.cursor;
}

}  // namespace

void foldCursor(MemoryEditorView& view) {
    if (view.cursor > view.limit) view.cursor &= editorPageBytes - 1;
}

bool moveEditorCursor(MemoryEditorView& view, KeyCode key) {
    const auto action = boundAction(memoryEditorKeys, key);
    return action && moveCursor(view, *action);
}

void drawEditorRow(Console& console, const Machine& m, MemorySpace space, uint16_t address) {
    const auto first = static_cast<uint16_t>(address & ~lastInRow);
    std::string text = format("%04x  ", first);
    std::string characters;
    for (int k = 0; k < editorRowBytes; ++k) {
        const uint8_t byte = readMemoryByte(m, space, static_cast<uint16_t>(first + k));
        text += format("%02x ", byte);
        characters += shownAsCharacter(byte);
    }
    console.gotoXY(0, editorRow(first));
    console.putString(text + " " + characters);
}

void drawEditorPage(Console& console, const Machine& m, MemorySpace space, uint16_t page) {
    for (int row = 0; row < editorRows; ++row) {
        drawEditorRow(console, m, space, static_cast<uint16_t>(editorPage(page) + row * editorRowBytes));
    }
}

void placeEditorCursor(Console& console, const MemoryEditorView& view) {
    const int inRow = view.cursor & lastInRow;
    const int column = view.asciiMode ? asciiColumn + inRow : hexColumn + 3 * inRow;
    console.gotoXY(column, editorRow(view.cursor));
}

void editMemory(ViewContext& context, MemorySpace space, MemoryEditorView& view) {
    Console& console = context.console;
    Machine& m = context.machine;
    const EditorPlacement& at = editorPlacement;
    bool pageShown = false;
    uint16_t shownPage = 0;
    // The title is the memory's name, or for one key the answer to F4.
    WindowHandle window;
    bool answerShown = false;
    const auto open = [&](std::string_view title) {
        window = console.openWindow(at.x, at.y, at.width, at.height, context.styles[WindowRole::Popup]);
        drawWindowTitle(console, title);
        console.cursorLine();
        pageShown = false;
    };
    open(view.title);
    for (;;) {
        foldCursor(view);
        if (!pageShown || editorPage(view.cursor) != shownPage) {
            shownPage = editorPage(view.cursor);
            drawEditorPage(console, m, space, shownPage);
            pageShown = true;
        }
        placeEditorCursor(console, view);
        const KeyCode key = waitKey(console);
        if (answerShown) {
            answerShown = false;
            console.closeWindow(window);
            open(view.title);
            foldCursor(view);
            shownPage = editorPage(view.cursor);
            drawEditorPage(console, m, space, shownPage);
            pageShown = true;
            placeEditorCursor(console, view);
        }
        // Commands in either case; data as typed.
        const auto action = boundAction(memoryEditorKeys, upperCaseKey(key));
        if (!action) {
            enterData(console, m, space, view, key);
            continue;
        }
        switch (*action) {
        case EditorAction::Leave: console.closeWindow(window); return;
        case EditorAction::ShowHelp: showHelp(console, HelpPageId::EditorCommands); break;
        case EditorAction::SetAddress: enterAddressValue(context, "Edit address? ", view.cursor); break;
        case EditorAction::ToggleEntryMode: view.asciiMode = !view.asciiMode; break;
        case EditorAction::WhoWrote:
            if (context.lastWriter) {
                // The machine moves to the write: the page shows memory as it was then.
                const std::string answer = context.lastWriter(space, view.cursor);
                console.closeWindow(window);
                open(answer);
                answerShown = true;
            }
            break;
        default: moveCursor(view, *action); break;
        }
    }
}

}  // namespace tarno

#include "shell/editor_commands.h"

#include "console/prompts.h"
#include "io/hex_digits.h"
#include "shell/session.h"
#include "views/code_window.h"
#include "views/memory_editor.h"
#include "views/register_choice.h"
#include "views/window_styles.h"

namespace tarno {
namespace {

// A key typed over the cursor's byte. In ASCII mode every character key is
// stored as typed (Enter as 0A); in hexadecimal mode two digits make the byte
// and a second key that is no digit stores nothing. Either way the row is
// redrawn from memory and the cursor moves on; other keys are ignored.
void enterData(Session& session, MemorySpace space, MemoryEditorView& view, KeyCode key) {
    Console& console = session.console;
    Machine& m = *session.machine;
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

void editMemory(Session& session, MemorySpace space) {
    Console& console = session.console;
    const Machine& m = *session.machine;
    MemoryEditorView& view = session.editors[space];
    const EditorPlacement& at = editorPlacement;
    const WindowHandle window = console.openWindow(at.x, at.y, at.width, at.height, (*session.styles)[WindowRole::Popup]);
    drawWindowTitle(console, view.title);
    console.cursorLine();

    bool pageShown = false;
    uint16_t shownPage = 0;
    for (;;) {
        foldCursor(view);
        if (!pageShown || editorPage(view.cursor) != shownPage) {
            shownPage = editorPage(view.cursor);
            drawEditorPage(console, m, space, shownPage);
            pageShown = true;
        }
        placeEditorCursor(console, view);
        const KeyCode key = waitKey(console);
        const KeyCode command = upperCaseKey(key);
        if (command == key::Esc) break;
        if (command == key::F1) {
            showHelp(console, HelpPageId::EditorCommands);
        } else if (command == key::F2) {
            enterNumber(console, "Edit address? ", 16, view.cursor);
        } else if (command == key::F3) {
            view.asciiMode = !view.asciiMode;
        } else if (!moveEditorCursor(view, command)) {
            enterData(session, space, view, key);
        }
    }
    console.closeWindow(window);
}

CommandFinish editInternalMemory(Session& session) {
    editMemory(session, MemorySpace::Internal);
    return CommandFinish::Refresh;
}

CommandFinish editDataMemory(Session& session) {
    editMemory(session, MemorySpace::Data);
    return CommandFinish::Code | CommandFinish::Refresh;
}

CommandFinish editProgramMemory(Session& session) {
    editMemory(session, MemorySpace::Program);
    return CommandFinish::Code | CommandFinish::Refresh;
}

CommandFinish changeRegister(Session& session) {
    Console& console = session.console;
    const WindowHandle window = console.openWindow(30, 10, 20, 3, promptStyle);
    console.putString("Change register? ");
    std::optional<RegisterChoice> choice;
    while (!choice) {
        const KeyCode key = waitKey(console);
        if (key == key::Esc) {
            console.closeWindow(window);
            return CommandFinish::Refresh;
        }
        if (key == key::F1) {
            showHelp(console, HelpPageId::ChangeCommands);
            continue;
        }
        choice = registerChoice(key);  // keys that name no register are ignored
    }
    console.closeWindow(window);

    Machine& m = *session.machine;
    uint16_t value = 0;  // the prompt never shows it and stores only digits typed
    if (enterNumber(console, format("New value for %s? ", choice->name), 16, value) != numberAccepted) {
        return CommandFinish::Refresh;
    }
    setRegister(m, choice->reg, value);
    if (choice->reg == ChangeableRegister::Pc) {
        ViewContext view = session.view();
        followPc(view);
    }
    return CommandFinish::Refresh;
}

}  // namespace tarno

#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "console/key_bindings.h"
#include "console/keys.h"
#include "cpu/memory_space.h"
#include "cpu/state.h"
#include "views/view_context.h"

namespace tarno {

// Where the editor of one memory stands; kept for the program's whole life,
// so a second use opens on the same byte in the same entry mode.
struct MemoryEditorView {
    uint16_t cursor = 0x0000;
    uint16_t limit = 0xFFFF;  // highest address
    bool asciiMode = false;   // characters typed are stored as they are
    std::string_view title;
};

struct MemoryEditorViews {
    std::array<MemoryEditorView, 3> views{{
        {0x0000, 0x00FF, false, "Internal memory"},
        {0x0000, 0xFFFF, false, "Data memory"},
        {0x0000, 0xFFFF, false, "Program memory"},
    }};
    MemoryEditorView& operator[](MemorySpace space) { return views[static_cast<std::size_t>(space)]; }
    const MemoryEditorView& operator[](MemorySpace space) const { return views[static_cast<std::size_t>(space)]; }
};

// The editor's pop-up on the screen, with its border.
struct EditorPlacement {
    int x, y, width, height;
};
inline constexpr EditorPlacement editorPlacement{3, 4, 73, 18};

// One page of 256 bytes is shown, in 16 rows of 16.
inline constexpr int editorRowBytes = 16;
inline constexpr int editorPageBytes = 256;
inline constexpr int editorRows = editorPageBytes / editorRowBytes;
static_assert(editorRows == editorPlacement.height - 2, "a page fills the window");

constexpr uint16_t editorPage(uint16_t cursor) { return static_cast<uint16_t>(cursor & ~(editorPageBytes - 1)); }

// What a key does in the editor; a key bound to nothing is data for the
// cursor's byte.
enum class EditorAction : uint8_t {
    Leave,
    ShowHelp,
    SetAddress,
    ToggleEntryMode,
    ByteBack,
    ByteOn,
    LineBack,
    LineOn,
    PageBack,
    PageOn,
    RowStart,
    RowEnd,
    MemoryStart,
    MemoryEnd,
    WhoWrote,
};

// The keys of the "Editor commands" help page, and F1 that shows it.
inline constexpr std::array<KeyBinding<EditorAction>, 15> memoryEditorKeys{{
    {key::Esc, EditorAction::Leave},
    {key::F1, EditorAction::ShowHelp},
    {key::F2, EditorAction::SetAddress},
    {key::F3, EditorAction::ToggleEntryMode},
    {key::F4, EditorAction::WhoWrote},
    {key::Left, EditorAction::ByteBack},
    {key::Right, EditorAction::ByteOn},
    {key::Up, EditorAction::LineBack},
    {key::Down, EditorAction::LineOn},
    {key::PgUp, EditorAction::PageBack},
    {key::PgDn, EditorAction::PageOn},
    {key::Home, EditorAction::RowStart},
    {key::End, EditorAction::RowEnd},
    {key::CtrlPgUp, EditorAction::MemoryStart},
    {key::CtrlPgDn, EditorAction::MemoryEnd},
}};

// A cursor above the limit is folded into the first page: the Internal
// editor never leaves 00-FF, however the cursor was moved.
void foldCursor(MemoryEditorView& view);

// The cursor keys of the editor (Left, Right, Up, Down, PgUp, PgDn, Home,
// End, Ctrl-PgUp, Ctrl-PgDn) move the cursor, wrapping at 16 bits; false for
// every other key, which then leaves the view as it was.
bool moveEditorCursor(MemoryEditorView& view, KeyCode key);

// The row of 16 bytes that holds the address, drawn from memory into the
// active window: address, the bytes in hexadecimal and as characters.
void drawEditorRow(Console& console, const Machine& m, MemorySpace space, uint16_t address);

// All 16 rows of the page.
void drawEditorPage(Console& console, const Machine& m, MemorySpace space, uint16_t page);

// The text cursor onto the cursor's byte: its first hexadecimal digit, or
// its character in ASCII mode.
void placeEditorCursor(Console& console, const MemoryEditorView& view);

// The memory editor on one space until Esc, in a pop-up over the screen;
// the editor's view keeps cursor, page and entry mode for the next use.
void editMemory(ViewContext& context, MemorySpace space, MemoryEditorView& view);

}  // namespace tarno

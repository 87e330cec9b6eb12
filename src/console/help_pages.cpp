#include "console/help_pages.h"

#include <array>

namespace tarno {
namespace {

// The spaces inside the lines align the columns and are part of the text.
constexpr std::array<std::string_view, 18> emulatorCommandsLines{{
    "Emulator commands",
    "A    - Animate execution       F2   - Set disassembler address",
    "B    - set a Breakpoint        F3   - Setup serial port",
    "C    - Change a register       space- Step one instruction",
    "D    - edit Data memory        Up   - Backup  IRAM one line",
    "F    - Function registers      Down - Advance IRAM one line",
    "G    - Go: execute program     PgUp - Backup  IRAM one page",
    "I    - edit Internal memory    PgDn - Advance IRAM one page",
    "J    - Jump to PC display      Esc  - Terminate TARNO",
    "K    - Kill all breakpoints    E    - Examine a variable",
    "L    - Load program file       M    - code window Mode",
    "N    - Next code page          S    - Step one C line",
    "P    - edit Program memory     O    - step Over a call",
    "R    - Remove a breakpoint     U    - step oUt of a function",
    "T    - Traceback viewer        W    - set/remove Watchpoint",
    "V    - Vector to interrupt     H    - breakpoint Hit condition",
    "                               Bksp - Step back one instruction",
    "                               X    - back to break/watchpoint",
}};

// The widest key name, Ctl-PgUp, sets the column of the dashes; shorter names are padded to it.
// The array size counts the title too: 14 keys and the title make 15. A line added without raising
// the size does not compile, while a size set too large leaves empty lines at the end of the page.
constexpr std::array<std::string_view, 15> editorCommandsLines{{
    "Editor commands",
    "F2       - Set edit address",
    "F3       - Toggle HEX/ASCII edit",
    "Left     - Backup  cursor  one byte",
    "Right    - Advance cursor  one byte",
    "Up       - Backup  cursor  one line",
    "Down     - Advance cursor  one line",
    "PgUp     - Backup  display one page",
    "PgDn     - Advance display one page",
    "Home     - Backup  to start of line",
    "End      - Advance to end of line",
    "Ctl-PgUp - Position to start of memory",
    "Ctl-PgDn - Position to end of memory",
    "Esc      - Terminate EDIT",
    "F4       - Who last wrote this byte",
}};

// The names in brackets are part of the text, padded by hand like the key column, which is as wide
// as "0-7".
constexpr std::array<std::string_view, 9> changeCommandsLines{{
    "Change commands",
    "A   - change A accumulator    (A)",
    "B   - change B accumulator    (B)",
    "D   - change Data pointer     (DPTR)",
    "S   - change Stack poiner     (SP)",
    "P   - change Program counter  (PC)",
    "W   - change processor status Word (PSW)",
    "0-7 - change general register (Rn)",
    "Esc - Abort change command",
}};

// The last two lines tell how the field treats the name it starts with.
constexpr std::array<std::string_view, 14> stringInputLines{{
    "String input",
    "Left - Move cursor left",
    "Right- Move cursor right",
    "Bs   - Backspace & delete",
    "Del  - Delete character under cursor",
    "Ins  - Toggle Insert/Overwrite mode",
    "Home - Move Cursor to start of string",
    "End  - Move cursor to end of string",
    "PgUp - Clear entire field",
    "PgDn - Clear from cursor to end of field",
    "Enter- Accept entry",
    "Esc  - Abort input",
    "Text - First character typed replaces the name;",
    "       cursor and editing keys first keep it",
}};

// The step of 50 instructions is plain text here, so it has to be changed by hand if the viewer's
// step changes.
constexpr std::array<std::string_view, 11> tracebackCommandsLines{{
    "Traceback commands",
    "Up   - Display previous instruction",
    "Down - Display next instruction",
    "PgUp - Backup  50 instructions",
    "PgDn - Advance 50 instructions",
    "Home - Position to start of buffer",
    "End  - Position to end of buffer",
    "F2   - Set traceback position",
    "F3   - Search backward (in time)",
    "F4   - Search forward  (in time)",
    "Esc  - Terminate TRACEBACK",
}};

// One entry per HelpPageId, in the order of the enumeration: StringInput has the value 3 and finds
// the fourth entry. A page put in the middle of one list but not the other would shift all the
// later pages.
constexpr std::array<HelpPage, 5> pages{{
    {emulatorCommandsLines},
    {editorCommandsLines},
    {changeCommandsLines},
    {stringInputLines},
    {tracebackCommandsLines},
}};

}  // namespace

// The id is not range-checked, so it must be one of the enumerators. The reference stays valid for
// the whole run, since the pages are static data.
const HelpPage& helpPage(HelpPageId id) { return pages[static_cast<std::size_t>(id)]; }

}  // namespace tarno

#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/format.h"
#include "console/keys.h"
#include "console/screen.h"
#include "console/terminal.h"

namespace tarno {

// Window option bits (the high byte of a WindowStyle).
namespace windowOption {
inline constexpr uint8_t SaveBeneath = 0x80;
inline constexpr uint8_t BorderMask = 0x60;
inline constexpr uint8_t BorderDouble = 0x20;
inline constexpr uint8_t BorderSingle = 0x40;
inline constexpr uint8_t BorderDoubleHorizontal = 0x60;
inline constexpr uint8_t ClearOnOpen = 0x10;
inline constexpr uint8_t ClearOnClose = 0x08;
inline constexpr uint8_t LineFeedOnly = 0x04;
inline constexpr uint8_t Scroll = 0x02;
inline constexpr uint8_t Wrap = 0x01;
}  // namespace windowOption

// High byte: options; low byte: attribute.
using WindowStyle = uint16_t;

struct WindowHandle {
    int id = -1;
    bool valid() const { return id >= 0; }
    friend bool operator==(WindowHandle, WindowHandle) = default;
};

// One open window. Titles are drawn by changing attribute, options and the
// interior rectangle for a moment and putting them back.
struct WindowRecord {
    uint8_t attribute = 0x07;
    uint8_t options = 0;
    int left = 0, top = 0, width = 0, height = 0;  // interior, on the screen
    int outerLeft = 0, outerTop = 0, outerWidth = 0, outerHeight = 0;
    int cursorX = 0, cursorY = 0;                  // output position in the interior
    WindowHandle previous;
    CursorShape savedShape = CursorShape::Line;    // cursor at opening, restored on close
    int savedCursorX = 0, savedCursorY = 0;
    std::vector<Cell> beneath;                     // screen under the outer rectangle
    bool open = false;
    // Later windows lie above earlier ones: the order of opening.
    uint64_t openedAs = 0;
};

// The text-window facility on the 80x25 screen; the last window opened is active.
class Console {
public:
    explicit Console(Terminal& terminal);

    WindowHandle openWindow(int x, int y, int width, int height, WindowStyle style);
    void closeWindow(WindowHandle handle);
    bool monochrome() const;
    // False while the terminal shows something else than the screen (a
    // notice that it is too small).
    bool screenVisible() const { return terminal_.screenVisible(); }

    WindowHandle activeWindow() const { return active_; }
    WindowRecord& record(WindowHandle handle);

    void putChar(uint8_t c);
    void putChar(uint8_t c, WindowHandle handle);
    void putString(std::string_view s);
    void putString(std::string_view s, WindowHandle handle);
    template <typename... Args>
    void printWindow(WindowHandle handle, std::string_view fmt, const Args&... args) {
        putString(format(fmt, args...).substr(0, 80), handle);
    }
    void clearToEndOfLine();
    void clearToEndOfLine(WindowHandle handle);
    void gotoXY(int x, int y);
    void gotoXY(int x, int y, WindowHandle handle);
    // The visible cursor to the active window's output position.
    void updateCursor();

    KeyCode testKey();  // 0 or a key, taken
    KeyCode getKey();   // waits without limit
    // Waits up to ms for a key to become available without taking it; true if one is there.
    bool waitForKey(int ms);
    // Every key that has come and is not taken yet, in order, up to most of
    // them, appended to into; waits only to tell a lone Esc from a sequence.
    void takeWaitingKeys(std::vector<KeyCode>& into, std::size_t most);
    // Puts keys back in front of those still to be read, in their order.
    void putBackKeys(std::span<const KeyCode> keys);
    // Keys read ahead or put back wait here, with no notice on keyNoticeFd.
    bool keysPending() const { return !pending_.empty(); }
    // Throws away every key that has come and is not taken yet; gives how many.
    std::size_t dropWaitingKeys();
    // Shows the screen and sleeps until a key or otherFd's input comes; see
    // Terminal::waitForInput.
    bool waitForInput(int otherFd);
    // See Terminal::keyNoticeFd and resizeNoticeFd.
    int keyNoticeFd() const { return terminal_.keyNoticeFd(); }
    int resizeNoticeFd() const { return terminal_.resizeNoticeFd(); }
    void cursorOff();
    void cursorLine();
    void cursorBlock();
    void beep();

    // Pushes the screen to the terminal now (key reads do this themselves).
    void refresh();
    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }

    // Insert mode of inputString; it persists between fields.
    bool insertMode = false;

private:
    // Null for a handle that names no open window.
    WindowRecord* find(WindowHandle handle);
    KeyCode takePending();
    void newLine(WindowRecord& w);
    // Where a window's own cell at a screen position is kept. On the screen
    // where no window opened after it lies over the position; under one, in
    // the copy of what that window covers, so that what the window below
    // shows meanwhile (a message written while an editor is open) comes back
    // when the one above closes. Null off the screen, and under a window
    // that keeps no copy, whose close would leave the cell lost anyway.
    Cell* cellOf(const WindowRecord& w, int x, int y);
    // Whether any open window was opened after this one.
    bool coveredByLater(const WindowRecord& w) const;
    void fillOf(const WindowRecord& w, int left, int top, int width, int height, Cell cell);
    void scrollUpOf(const WindowRecord& w);

    Terminal& terminal_;
    Screen screen_;
    std::vector<WindowRecord> windows_;
    WindowHandle active_;
    // Keys read from the terminal ahead of their use, or put back.
    std::deque<KeyCode> pending_;
    uint64_t openings_ = 0;
    // What record() gives for a handle of no open window, so that callers
    // holding a stale handle change nothing on the screen.
    WindowRecord detached_;
};

// A pop-up list; Enter stores the chosen index and gives 0, Esc gives -1.
int menuSelect(Console& console, int x, int y, WindowStyle style,
               std::span<const std::string_view> items, int& index);

// What a text field holds and how its first key acts.
struct InputField {
    // The most characters the text holds. The field shows those that fit
    // between its column and the window's right edge, and scrolls sideways
    // to keep the cursor in view: nothing is drawn outside the window.
    std::size_t length = 0;
    // The most bytes of the text in UTF-8 (a path's limit counts bytes).
    std::size_t maxBytes = SIZE_MAX;
    bool digitsOnly = false;
    // The text is a preset shown as selected: the first printable key
    // replaces all of it, while an editing key (cursor keys, Bs, Del, Ins,
    // PgUp, PgDn) keeps it for editing. Cleared once a key has decided, so a
    // field entered again after a help page keeps what was done in it.
    bool presetSelected = false;
};

// Edits text in place in a field at (x, y) of the active window. Gives the
// key that ended input. The text is UTF-8: each character shows as its CP437
// code ('?' where it has none, and for each byte that is not UTF-8) and
// keeps its bytes; a typed CP437 character goes in as its UTF-8 form.
KeyCode inputString(Console& console, int x, int y, std::string& text, InputField& field);
// The same with flags & 0x7F the length in characters and 0x80 for digits only.
KeyCode inputString(Console& console, int x, int y, std::string& text, uint8_t flags);

}  // namespace tarno

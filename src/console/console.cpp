/*
 * Keeps overlapping text windows on one screen buffer and hands out the keys read from the
 * terminal. Drawing changes cells in memory; the terminal gets them on refresh, or when a function
 * such as getKey is about to read. Windows are numbered as they open, and a cell that lies under a
 * later window is changed in that window's saved copy instead of on the screen. Keys read ahead or
 * put back wait in pending_ and are used before the terminal is asked for more.
 */
#include "console/console.h"

#include <algorithm>

#include "console/screen_area.h"

namespace tarno {

Console::Console(Terminal& terminal) : terminal_(terminal) {}

bool Console::monochrome() const { return terminal_.monochrome(); }

WindowRecord* Console::find(WindowHandle handle) {
    if (!handle.valid() || static_cast<std::size_t>(handle.id) >= windows_.size()) return nullptr;
    WindowRecord& w = windows_[static_cast<std::size_t>(handle.id)];
    return w.open ? &w : nullptr;
}

// The reference points into windows_, so opening another window can invalidate it when the list
// grows.
WindowRecord& Console::record(WindowHandle handle) {
    if (WindowRecord* w = find(handle)) return *w;
    detached_ = WindowRecord{};
    return detached_;
}

WindowHandle Console::openWindow(int x, int y, int width, int height, WindowStyle style) {
    WindowRecord w;
    // A style of 0xB01F splits into attribute 0x1F and options 0xB0: SaveBeneath, a double border
    // and ClearOnOpen.
    w.attribute = static_cast<uint8_t>(style & 0xFF);
    w.options = static_cast<uint8_t>(style >> 8);
    w.outerLeft = x;
    w.outerTop = y;
    w.outerWidth = width > 0 ? width : 0;
    w.outerHeight = height > 0 ? height : 0;
    const auto border = borderGlyphs(w.options);
    const int ring = border ? 1 : 0;
    w.left = x + ring;
    w.top = y + ring;
    // A border takes a cell on each side: an outer width of 20 leaves 18 inside, and one of 2 or
    // less leaves 0, never a negative size.
    w.width = w.outerWidth > 2 * ring ? w.outerWidth - 2 * ring : 0;
    w.height = w.outerHeight > 2 * ring ? w.outerHeight - 2 * ring : 0;
    w.previous = active_;
    w.savedShape = screen_.cursorShape;
    w.savedCursorX = screen_.cursorX;
    w.savedCursorY = screen_.cursorY;
    w.open = true;
    // The stacking order needs its own count, because a reused slot can put a new window ahead of
    // older ones in windows_.
    w.openedAs = ++openings_;

    const ScreenRect outer{w.outerLeft, w.outerTop, w.outerWidth, w.outerHeight};
    // The copy must be taken before the border and the clearing draw over the same cells.
    if (w.options & windowOption::SaveBeneath) w.beneath = saveArea(screen_, outer);
    if (border) drawBorder(screen_, outer, *border, w.attribute);
    if (w.options & windowOption::ClearOnOpen) {
        fillArea(screen_, {w.left, w.top, w.width, w.height}, {' ', w.attribute});
    }

    // Slots of closed windows are reused, so that a program opening and
    // closing prompts for hours keeps a short list.
    std::size_t slot = 0;
    while (slot < windows_.size() && windows_[slot].open) ++slot;
    if (slot == windows_.size()) windows_.emplace_back();
    windows_[slot] = std::move(w);
    active_ = WindowHandle{static_cast<int>(slot)};
    return active_;
}

void Console::closeWindow(WindowHandle handle) {
    WindowRecord* w = find(handle);
    if (!w) return;
    // Clearing comes before the restore below, so blanks remain only where no saved cells are put
    // back.
    if (w->options & windowOption::ClearOnClose) fillOf(*w, w->left, w->top, w->width, w->height, {' ', w->attribute});
    // What lay beneath goes back where the window's own cells are kept: under
    // a window opened later and still open, into that window's copy.
    const std::size_t saved = static_cast<std::size_t>(std::max(w->outerWidth, 0) * std::max(w->outerHeight, 0));
    // The copy is read row by row with one running index, so its size has to match the outer
    // rectangle exactly.
    if ((w->options & windowOption::SaveBeneath) && w->beneath.size() == saved) {
        std::size_t i = 0;
        for (int y = w->outerTop; y < w->outerTop + w->outerHeight; ++y) {
            // The index advances even where cellOf gives null, which keeps the copy in step with
            // the position.
            for (int x = w->outerLeft; x < w->outerLeft + w->outerWidth; ++x, ++i) {
                if (Cell* kept = cellOf(*w, x, y)) *kept = w->beneath[i];
            }
        }
    }
    screen_.cursorShape = w->savedShape;
    screen_.cursorX = w->savedCursorX;
    screen_.cursorY = w->savedCursorY;

    const WindowHandle previous = w->previous;
    w->open = false;
    w->beneath.clear();
    w->beneath.shrink_to_fit();
    // Windows opened after this one and still open would otherwise return to
    // a closed window when they close.
    for (WindowRecord& other : windows_) {
        // With A, B and C opened in turn, closing B makes C return to A.
        if (other.open && other.previous == handle) other.previous = previous;
    }
    // Closing a window that is not the active one leaves the active one as it is.
    if (active_ == handle) active_ = find(previous) ? previous : WindowHandle{};
}

// Looks at the order of opening only, not at overlap. A later window elsewhere on the screen
// merely sends the caller down the cell-by-cell path, where cellOf still finds the screen cell.
bool Console::coveredByLater(const WindowRecord& w) const {
    return std::ranges::any_of(windows_,
                               [&w](const WindowRecord& other) { return other.open && other.openedAs > w.openedAs; });
}

Cell* Console::cellOf(const WindowRecord& w, int x, int y) {
    if (!onScreen(x, y)) return nullptr;
    // The lowest of the later windows over the position holds what lies under it.
    WindowRecord* keeper = nullptr;
    for (WindowRecord& other : windows_) {
        if (!other.open || other.openedAs <= w.openedAs) continue;
        if (x < other.outerLeft || x >= other.outerLeft + other.outerWidth || y < other.outerTop ||
            y >= other.outerTop + other.outerHeight)
            continue;
        // With three windows stacked over one position, a write to the first goes into the
        // second's copy, since the third's copy holds the cells of the second.
        if (!keeper || other.openedAs < keeper->openedAs) keeper = &other;
    }
    if (!keeper) return &screen_.at(x, y);
    // For a copy 20 wide whose corner is at (10, 5), position (12, 6) is index 1 * 20 + 2 = 22.
    const auto index = static_cast<std::size_t>((y - keeper->outerTop) * keeper->outerWidth + (x - keeper->outerLeft));
    if (!(keeper->options & windowOption::SaveBeneath) || index >= keeper->beneath.size()) return nullptr;
    return &keeper->beneath[index];
}

void Console::fillOf(const WindowRecord& w, int left, int top, int width, int height, Cell cell) {
    if (!coveredByLater(w)) {
        fillArea(screen_, {left, top, width, height}, cell);
        return;
    }
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            if (Cell* kept = cellOf(w, x, y)) *kept = cell;
        }
    }
}

void Console::scrollUpOf(const WindowRecord& w) {
    if (!coveredByLater(w)) {
        scrollAreaUp(screen_, {w.left, w.top, w.width, w.height}, w.attribute);
        return;
    }
    // Rows go from top to bottom, so each is read before it is overwritten. Source and target are
    // looked up separately, as one may be on the screen and the other in a copy.
    for (int y = w.top; y < w.top + w.height - 1; ++y) {
        for (int x = w.left; x < w.left + w.width; ++x) {
            Cell* to = cellOf(w, x, y);
            const Cell* from = cellOf(w, x, y + 1);
            if (to && from) *to = *from;
        }
    }
    fillOf(w, w.left, w.top + w.height - 1, w.width, 1, {' ', w.attribute});
}

void Console::cursorOff() { screen_.cursorShape = CursorShape::Hidden; }
void Console::cursorLine() { screen_.cursorShape = CursorShape::Line; }
void Console::cursorBlock() { screen_.cursorShape = CursorShape::Block; }
void Console::beep() { terminal_.beep(); }
void Console::refresh() { terminal_.show(screen_); }

// The caller must have checked that pending_ is not empty; front() on an empty deque is undefined.
KeyCode Console::takePending() {
    const KeyCode k = pending_.front();
    pending_.pop_front();
    return k;
}

KeyCode Console::testKey() {
    if (!pending_.empty()) return takePending();
    terminal_.show(screen_);
    return terminal_.readKey(0);
}

KeyCode Console::getKey() {
    if (!pending_.empty()) return takePending();
    terminal_.show(screen_);
    KeyCode k = key::None;
    while (k == key::None) k = terminal_.readKey(-1);
    return k;
}

bool Console::waitForKey(int ms) {
    if (!pending_.empty()) return true;
    terminal_.show(screen_);
    // A negative time becomes 0, because -1 asks readKey to wait without limit, as getKey does.
    const KeyCode k = terminal_.readKey(ms < 0 ? 0 : ms);
    if (k == key::None) return false;
    // Reading took the key from the terminal, so it must be kept here for the next read.
    pending_.push_back(k);
    return true;
}

void Console::takeWaitingKeys(std::vector<KeyCode>& into, std::size_t most) {
    std::size_t taken = 0;
    // Pending keys came first, so they go out before anything new is read.
    while (taken < most && !pending_.empty()) {
        into.push_back(takePending());
        ++taken;
    }
    if (taken == most) return;
    terminal_.show(screen_);
    for (; taken < most; ++taken) {
        const KeyCode k = terminal_.readKey(0);
        if (k == key::None) return;
        into.push_back(k);
    }
}

// Inserted as one block: putting back A and B while C waits gives A, B, C.
void Console::putBackKeys(std::span<const KeyCode> keys) { pending_.insert(pending_.begin(), keys.begin(), keys.end()); }

std::size_t Console::dropWaitingKeys() {
    // Bounded, so that keys pouring in without pause cannot hold the program here.
    constexpr std::size_t most = std::size_t{1} << 20;
    // Pending keys count towards the bound, but all of them are dropped even if they exceed it.
    std::size_t dropped = pending_.size();
    pending_.clear();
    while (dropped < most && terminal_.readKey(0) != key::None) ++dropped;
    return dropped;
}

bool Console::waitForInput(int otherFd) {
    // Without this test the call could sleep although a key is already in hand.
    if (!pending_.empty()) return true;
    terminal_.show(screen_);
    return terminal_.waitForInput(otherFd, -1);
}

}  // namespace tarno

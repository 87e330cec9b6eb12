// The one file that talks to curses.
#include "console/ncurses_terminal.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <stdexcept>
#include <string>
#include <string_view>

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <curses.h>
#include <term.h>

#include "console/attribute_style.h"
#include "console/cp437.h"
#include "console/key_decoder.h"
#include "console/terminal_guard.h"

namespace tarno {

namespace {

constexpr std::string_view tooSmallNotice = "TARNO needs a terminal of at least 80x25";
// How long the rest of an escape sequence may take to arrive before a lone
// Esc is taken as the Esc key.
constexpr int escapeWaitMs = 25;

struct TerminfoKey {
    const char* capability;
    KeyCode key;
};

// Terminfo's strings for the keys, added to the built-in sequences in case the
// terminal sends forms of its own.
constexpr std::array terminfoKeys{
    TerminfoKey{"kcuu1", key::Up},     TerminfoKey{"kcud1", key::Down},   TerminfoKey{"kcub1", key::Left},
    TerminfoKey{"kcuf1", key::Right},  TerminfoKey{"kpp", key::PgUp},     TerminfoKey{"knp", key::PgDn},
    TerminfoKey{"khome", key::Home},   TerminfoKey{"kend", key::End},     TerminfoKey{"kich1", key::Ins},
    TerminfoKey{"kdch1", key::Del},    TerminfoKey{"kf1", key::F1},       TerminfoKey{"kf2", key::F2},
    TerminfoKey{"kf3", key::F3},       TerminfoKey{"kf4", key::F4},       TerminfoKey{"kf5", key::F5},
    TerminfoKey{"kf6", key::F6},       TerminfoKey{"kf7", key::F7},       TerminfoKey{"kf8", key::F8},
    TerminfoKey{"kf9", key::F9},       TerminfoKey{"kf10", key::F10},     TerminfoKey{"kPRV5", key::CtrlPgUp},
    TerminfoKey{"kNXT5", key::CtrlPgDn}, TerminfoKey{"kHOM5", key::CtrlHome}, TerminfoKey{"kEND5", key::CtrlEnd},
    TerminfoKey{"kLFT5", key::CtrlLeft}, TerminfoKey{"kRIT5", key::CtrlRight},
};

std::string_view terminfoString(const char* capability) {
    const char* s = tigetstr(const_cast<char*>(capability));
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
    return s;
}

// Set by SIGWINCH, which is unblocked only while the terminal waits in ppoll.
volatile std::sig_atomic_t resized = 0;

void onResize(int) { resized = 1; }

bool noColorRequested() {
    const char* value = std::getenv("NO_COLOR");
    return value != nullptr && value[0] != '\0';
}

}  // namespace

struct NcursesTerminal::Device {
    SCREEN* screen = nullptr;
    termios savedLine{};
    sigset_t waitMask{};       // the signal mask while waiting in ppoll: SIGWINCH let through
    sigset_t previousMask{};
    struct sigaction previousWinch {};
    KeyDecoder decoder;

    bool colour = false;
    bool sixteenColours = false;
    std::array<short, 256> pairs{};  // colour pair of each attribute, 0 until first used
    short nextPair = 1;
    std::string lineCursor, blockCursor;  // DECSCUSR strings, when terminfo has them

    Screen wanted;
    bool haveWanted = false;
    Screen shown;
    bool shownValid = false;  // shown is what the terminal displays
    bool noticeShown = false;
    int cursorVisibility = -1;
    CursorShape cursorStyle = CursorShape::Hidden;

    void start();
    void stop();
    void draw();
    void drawCell(int x, int y, const Cell& cell);
    short colourPair(uint8_t attr, const AttributeStyle& style);
    void setCursor(const Screen& s);
    void handleResize();
    bool takeResize();
    bool readInput(int timeoutMs);
    [[noreturn]] void inputClosed();
};

void NcursesTerminal::Device::start() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        throw std::runtime_error("TARNO needs a terminal on standard input and output");
    }
    // Wide glyphs need the user's locale; a program that set none yet gets it here.
    std::setlocale(LC_CTYPE, "");
    tcgetattr(STDIN_FILENO, &savedLine);
    terminalGuard::arm(STDIN_FILENO, STDOUT_FILENO, savedLine);
    screen = newterm(nullptr, stdout, stdin);
    if (screen == nullptr) {
        terminalGuard::disarm();
        throw std::runtime_error("TARNO cannot drive this terminal type");
    }
    set_term(screen);
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    scrollok(stdscr, FALSE);

    colour = has_colors() && !noColorRequested();
    if (colour) {
        start_color();
        sixteenColours = COLORS >= 16;
    }
    for (const TerminfoKey& k : terminfoKeys) decoder.addSequence(terminfoString(k.capability), k.key);

    if (const std::string_view ss = terminfoString("Ss"); !ss.empty()) {
        const std::string pattern(ss);
        if (const char* s = tiparm(pattern.c_str(), 4)) lineCursor = s;
        if (const char* s = tiparm(pattern.c_str(), 2)) blockCursor = s;
    }

    std::string restore;
    for (const char* cap : {"sgr0", "cnorm", "Se", "rmcup"}) restore += terminfoString(cap);
    terminalGuard::setRestoreBytes(restore);

    struct sigaction action {};
    action.sa_handler = onResize;
    sigemptyset(&action.sa_mask);
    sigaction(SIGWINCH, &action, &previousWinch);
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGWINCH);
    sigprocmask(SIG_BLOCK, &block, &previousMask);
    waitMask = previousMask;
    sigdelset(&waitMask, SIGWINCH);

    erase();
    refresh();
}

void NcursesTerminal::Device::stop() {
    if (screen == nullptr) return;
    if (const std::string_view se = terminfoString("Se"); !se.empty() && !lineCursor.empty()) {
        putp(std::string(se).c_str());
    }
    curs_set(1);
    endwin();
    delscreen(screen);
    screen = nullptr;
    tcsetattr(STDIN_FILENO, TCSANOW, &savedLine);
    terminalGuard::disarm();
    sigaction(SIGWINCH, &previousWinch, nullptr);
    sigprocmask(SIG_SETMASK, &previousMask, nullptr);
}

short NcursesTerminal::Device::colourPair(uint8_t attr, const AttributeStyle& style) {
    // With eight colours, attributes differing only in brightness share a pair.
    const uint8_t pairKey = sixteenColours ? attr : static_cast<uint8_t>(attr & 0x77);
    if (pairs[pairKey] != 0) return pairs[pairKey];
    if (nextPair >= COLOR_PAIRS) return 0;
    init_pair(nextPair, static_cast<short>(style.foreground), static_cast<short>(style.background));
    pairs[pairKey] = nextPair;
    return nextPair++;
}

void NcursesTerminal::Device::drawCell(int x, int y, const Cell& cell) {
    const wchar_t glyph[2] = {static_cast<wchar_t>(cp437ToUnicode(cell.ch)), L'\0'};
    const AttributeStyle style = colour ? colourStyle(cell.attr, sixteenColours) : monochromeStyle(cell.attr);
    attr_t flags = A_NORMAL;
    if (style.bold) flags |= A_BOLD;
    if (style.underline) flags |= A_UNDERLINE;
    if (style.reverse) flags |= A_REVERSE;
    const short pair = colour ? colourPair(cell.attr, style) : 0;
    cchar_t c;
    setcchar(&c, glyph, flags, pair, nullptr);
    mvadd_wch(y, x, &c);
}

void NcursesTerminal::Device::setCursor(const Screen& s) {
    const int visibility = s.cursorShape == CursorShape::Hidden ? 0 : s.cursorShape == CursorShape::Block ? 2 : 1;
    if (visibility != cursorVisibility) {
        curs_set(visibility);
        cursorVisibility = visibility;
    }
    if (s.cursorShape != CursorShape::Hidden && s.cursorShape != cursorStyle && !lineCursor.empty()) {
        putp((s.cursorShape == CursorShape::Block ? blockCursor : lineCursor).c_str());
    }
    if (s.cursorShape != CursorShape::Hidden) cursorStyle = s.cursorShape;
    const int x = s.cursorX < 0 ? 0 : s.cursorX >= screenColumns ? screenColumns - 1 : s.cursorX;
    const int y = s.cursorY < 0 ? 0 : s.cursorY >= screenRows ? screenRows - 1 : s.cursorY;
    move(y, x);
}

void NcursesTerminal::Device::draw() {
    if (!haveWanted) return;
    if (LINES < screenRows || COLS < screenColumns) {
        if (!noticeShown) {
            erase();
            mvaddnstr(0, 0, tooSmallNotice.data(), std::min<int>(static_cast<int>(tooSmallNotice.size()), COLS));
            curs_set(0);
            cursorVisibility = 0;
            refresh();
            noticeShown = true;
            shownValid = false;
        }
        return;
    }
    if (noticeShown) {
        erase();
        noticeShown = false;
    }
    for (int y = 0; y < screenRows; ++y) {
        for (int x = 0; x < screenColumns; ++x) {
            const Cell& cell = wanted.at(x, y);
            if (!shownValid || !(cell == shown.at(x, y))) drawCell(x, y, cell);
        }
    }
    setCursor(wanted);
    refresh();
    shown = wanted;
    shownValid = true;
}

void NcursesTerminal::Device::handleResize() {
    resized = 0;
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        resizeterm(size.ws_row, size.ws_col);
    }
    erase();
    clearok(curscr, TRUE);
    shownValid = false;
    noticeShown = false;
    draw();
}

// A SIGWINCH that comes while input is ready too stays pending, as ppoll puts
// the blocking mask back without delivering it, so it is looked for here as
// well. True when the screen was drawn anew.
bool NcursesTerminal::Device::takeResize() {
    sigset_t pending;
    if (sigpending(&pending) == 0 && sigismember(&pending, SIGWINCH) == 1) {
        sigset_t winch;
        sigemptyset(&winch);
        sigaddset(&winch, SIGWINCH);
        const timespec now{0, 0};
        sigtimedwait(&winch, nullptr, &now);
        resized = 1;
    }
    if (!resized) return false;
    handleResize();
    return true;
}

void NcursesTerminal::Device::inputClosed() {
    stop();
    std::fputs("TARNO: the terminal closed its input\n", stderr);
    std::exit(1);
}

// Waits up to timeoutMs (negative: without limit) for input and feeds what
// came to the decoder; false when nothing came.
bool NcursesTerminal::Device::readInput(int timeoutMs) {
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    timespec limit{timeoutMs / 1000, static_cast<long>(timeoutMs % 1000) * 1000000L};
    const int ready = ppoll(&fd, 1, timeoutMs < 0 ? nullptr : &limit, &waitMask);
    // Redrawing after a resize may change errno, and a resize is what most
    // often interrupts the wait.
    const int pollError = errno;
    takeResize();
    if (ready < 0) {
        if (pollError == EINTR) return false;
        inputClosed();
    }
    if (ready == 0) return false;
    if (fd.revents & (POLLIN | POLLHUP | POLLERR)) {
        std::array<char, 256> bytes{};
        const ssize_t n = read(STDIN_FILENO, bytes.data(), bytes.size());
        if (n > 0) {
            decoder.feed(std::string_view(bytes.data(), static_cast<std::size_t>(n)));
            return true;
        }
        if (n == 0 || (errno != EINTR && errno != EAGAIN)) inputClosed();
    }
    return false;
}

NcursesTerminal::NcursesTerminal() : device_(std::make_unique<Device>()) { device_->start(); }

NcursesTerminal::~NcursesTerminal() { device_->stop(); }

void NcursesTerminal::show(const Screen& screen) {
    device_->wanted = screen;
    device_->haveWanted = true;
    if (!device_->takeResize()) device_->draw();
}

KeyCode NcursesTerminal::readKey(int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    Device& d = *device_;
    for (;;) {
        if (const KeyCode k = d.decoder.next(false); k != key::None) return k;
        if (d.decoder.pending()) {
            // The start of a sequence: its rest follows at once, or it was Esc.
            if (d.readInput(escapeWaitMs)) continue;
            if (const KeyCode k = d.decoder.next(true); k != key::None) return k;
            continue;
        }
        int wait = -1;
        if (timeoutMs >= 0) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left < 0) return key::None;
            wait = static_cast<int>(left);
        }
        d.readInput(wait);
        if (timeoutMs >= 0 && !d.decoder.pending() && Clock::now() >= deadline) return key::None;
    }
}

bool NcursesTerminal::monochrome() const { return !device_->colour; }

void NcursesTerminal::beep() { ::beep(); }

int NcursesTerminal::keyNoticeFd() const { return STDIN_FILENO; }

}  // namespace tarno

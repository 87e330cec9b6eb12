// The one file that talks to curses.
#include "console/ncurses_terminal.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cwchar>
#include <stdexcept>
#include <string>
#include <string_view>

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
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
constexpr std::string_view unusableTerminal = "TARNO cannot drive this terminal type";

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

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// A terminal that cannot put the cursor anywhere or clear the screen (dumb,
// an editor's shell buffer, a printing terminal) cannot show the windows.
// Asked of terminfo before curses starts, so that nothing is written to it.
bool terminalCanAddressTheScreen() {
    int error = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) return false;
    const bool able = !terminfoString("cup").empty() && !terminfoString("clear").empty();
    del_curterm(cur_term);
    return able;
}

// The line-drawing character of the terminal's alternate character set for a
// CP437 line or block glyph, 0 for the others.
chtype lineDrawingCharacter(uint8_t code) {
    switch (cp437BoxArms(code)) {
    case boxArm::Up | boxArm::Down: return ACS_VLINE;
    case boxArm::Left | boxArm::Right: return ACS_HLINE;
    case boxArm::Down | boxArm::Right: return ACS_ULCORNER;
    case boxArm::Down | boxArm::Left: return ACS_URCORNER;
    case boxArm::Up | boxArm::Right: return ACS_LLCORNER;
    case boxArm::Up | boxArm::Left: return ACS_LRCORNER;
    case boxArm::Up | boxArm::Down | boxArm::Right: return ACS_LTEE;
    case boxArm::Up | boxArm::Down | boxArm::Left: return ACS_RTEE;
    case boxArm::Up | boxArm::Left | boxArm::Right: return ACS_BTEE;
    case boxArm::Down | boxArm::Left | boxArm::Right: return ACS_TTEE;
    case boxArm::Up | boxArm::Down | boxArm::Left | boxArm::Right: return ACS_PLUS;
    default: break;
    }
    if (code >= 0xB0 && code <= 0xB2) return ACS_CKBOARD;
    if (code == 0xDB) return ACS_BLOCK;
    return 0;
}

bool noColorRequested() {
    const char* value = std::getenv("NO_COLOR");
    return value != nullptr && value[0] != '\0';
}

}  // namespace

struct NcursesTerminal::Device {
    SCREEN* screen = nullptr;
    termios savedLine{};
    sigset_t waitMask{};       // the signal mask while waiting in ppoll: SIGWINCH let through
    int resizeFd = -1;         // readable while a SIGWINCH waits, blocked, to be taken
    bool bellDue = false;      // bells rung since the last drawing, sent with the next as one
    sigset_t previousMask{};
    struct sigaction previousWinch {};
    KeyDecoder decoder;

    bool colour = false;
    bool sixteenColours = false;
    std::array<short, 256> pairs{};  // colour pair of each attribute, 0 until first used
    short nextPair = 1;
    std::string lineCursor, blockCursor;  // DECSCUSR strings, when terminfo has them
    std::string ownCursor;                // the terminal's own shape, given back at the end
    std::array<bool, 256> encodable{};    // the locale can write the code's glyph
    int escapeDelayMs = defaultEscapeDelayMs;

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
    void sendCursorShape(CursorShape shape);
    void armRestore();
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
    for (int code = 0; code < 256; ++code) {
        char bytes[MB_LEN_MAX];
        std::mbstate_t state{};
        const auto glyph = static_cast<wchar_t>(cp437ToUnicode(static_cast<uint8_t>(code)));
        encodable[static_cast<std::size_t>(code)] = std::wcrtomb(bytes, glyph, &state) != static_cast<std::size_t>(-1);
    }
    escapeDelayMs = escapeDelayFromEnvironment(std::getenv("ESCDELAY"));
    if (!terminalCanAddressTheScreen()) throw std::runtime_error(std::string(unusableTerminal));
    tcgetattr(STDIN_FILENO, &savedLine);
    terminalGuard::arm(STDIN_FILENO, STDOUT_FILENO, savedLine);
    screen = newterm(nullptr, stdout, stdin);
    if (screen == nullptr) {
        terminalGuard::disarm();
        throw std::runtime_error(std::string(unusableTerminal));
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
        // Shape 0 is the one the user's terminal is set to; terminfo's Se is
        // often a fixed steady block instead.
        if (const char* s = tiparm(pattern.c_str(), 0)) ownCursor = s;
    }

    armRestore();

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
    // Another thread watching this learns of a resize that came while the
    // main thread was busy, with the signal blocked.
    resizeFd = signalfd(-1, &block, SFD_NONBLOCK | SFD_CLOEXEC);

    erase();
    refresh();
}

void NcursesTerminal::Device::stop() {
    if (screen == nullptr) return;
    curs_set(1);
    refresh();
    if (cursorStyle != CursorShape::Hidden) writeAll(STDOUT_FILENO, ownCursor);
    endwin();
    delscreen(screen);
    screen = nullptr;
    tcsetattr(STDIN_FILENO, TCSANOW, &savedLine);
    terminalGuard::disarm();
    if (resizeFd >= 0) close(resizeFd);
    resizeFd = -1;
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
    wchar_t glyph[2] = {static_cast<wchar_t>(cp437ToUnicode(cell.ch)), L'\0'};
    attr_t flags = A_NORMAL;
    if (!encodable[cell.ch]) {
        // The locale cannot write the glyph: lines and blocks from the
        // terminal's line-drawing set, the rest as the nearest ASCII.
        if (const chtype line = lineDrawingCharacter(cell.ch)) {
            glyph[0] = static_cast<wchar_t>(line & A_CHARTEXT);
            flags |= line & A_ATTRIBUTES;
        } else {
            glyph[0] = static_cast<wchar_t>(cp437NearestAscii(cell.ch));
        }
    }
    const AttributeStyle style = colour ? colourStyle(cell.attr, sixteenColours) : monochromeStyle(cell.attr);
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
    const int x = s.cursorX < 0 ? 0 : s.cursorX >= screenColumns ? screenColumns - 1 : s.cursorX;
    const int y = s.cursorY < 0 ? 0 : s.cursorY >= screenRows ? screenRows - 1 : s.cursorY;
    move(y, x);
}

// What a signal's restore writes: normal attributes, the cursor shown and,
// once TARNO has changed it, in the terminal's own shape, and the alternate
// screen left.
void NcursesTerminal::Device::armRestore() {
    std::string restore;
    for (const char* cap : {"sgr0", "cnorm"}) restore += terminfoString(cap);
    if (cursorStyle != CursorShape::Hidden) restore += ownCursor;
    restore += terminfoString("rmcup");
    terminalGuard::setRestoreBytes(restore);
}

// The shape goes straight to the terminal: curses has no notion of it, and
// output queued through terminfo would wait for the next flush of stdout.
void NcursesTerminal::Device::sendCursorShape(CursorShape shape) {
    if (shape == CursorShape::Hidden || shape == cursorStyle || lineCursor.empty()) return;
    writeAll(STDOUT_FILENO, shape == CursorShape::Block ? blockCursor : lineCursor);
    const bool first = cursorStyle == CursorShape::Hidden;
    cursorStyle = shape;
    if (first) armRestore();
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
    // After the frame, so that the shape and the frame reach the terminal
    // together and in order.
    sendCursorShape(wanted.cursorShape);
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
    Device& d = *device_;
    d.wanted = screen;
    d.haveWanted = true;
    if (!d.takeResize()) d.draw();
    if (d.bellDue) {
        // A program that writes BEL in a loop rings once a drawing, not once a byte.
        d.bellDue = false;
        ::beep();
    }
}

bool NcursesTerminal::waitForInput(int otherFd, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    Device& d = *device_;
    for (;;) {
        if (d.decoder.pending()) return true;
        std::array<pollfd, 2> fds{{{STDIN_FILENO, POLLIN, 0}, {otherFd, POLLIN, 0}}};
        timespec limit{};
        if (timeoutMs >= 0) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return false;
            limit = {static_cast<time_t>(left / 1000), static_cast<long>(left % 1000) * 1000000L};
        }
        const int ready = ppoll(fds.data(), fds.size(), timeoutMs < 0 ? nullptr : &limit, &d.waitMask);
        const int pollError = errno;
        d.takeResize();
        if (ready < 0 && pollError != EINTR) d.inputClosed();
        if (ready > 0) return true;
        if (ready == 0) return false;
    }
}

KeyCode NcursesTerminal::readKey(int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    Device& d = *device_;
    for (;;) {
        KeyCode k = d.decoder.next(false);
        if (k == key::None && d.decoder.pending()) {
            // The start of a sequence or character: its rest follows soon, or
            // what came is all there is (a lone Esc, say).
            if (d.readInput(d.decoder.continuationWaitMs(d.escapeDelayMs))) continue;
            k = d.decoder.next(true);
        }
        if (k != key::None) {
            // Behind the small-terminal notice a key would act unseen.
            if (!d.noticeShown) return k;
            continue;
        }
        if (d.decoder.pending()) continue;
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

bool NcursesTerminal::screenVisible() const { return !device_->noticeShown; }

void NcursesTerminal::beep() { device_->bellDue = true; }

int NcursesTerminal::keyNoticeFd() const { return STDIN_FILENO; }

int NcursesTerminal::resizeNoticeFd() const { return device_->resizeFd; }

}  // namespace tarno

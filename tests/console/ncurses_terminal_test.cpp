// The ncurses backend on a pseudo-terminal, in a child process.
#include <gtest/gtest.h>
#include <poll.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "console/keys.h"
#include "console/ncurses_terminal.h"
#include "console/screen.h"
#include "pty_child.h"
#include "support/stack_overflow.h"

namespace tarno {
namespace {

using pty::PtyChild;
using pty::report;
using pty::resize;
using namespace std::chrono_literals;

Screen greeting() {
    Screen s;
    const std::string_view text = "HELLO";
    for (std::size_t i = 0; i < text.size(); ++i) s.at(static_cast<int>(i), 0) = Cell{static_cast<uint8_t>(text[i]), 0x17};
    s.at(10, 2) = Cell{0x01, 0x70};  // the smiling face
    s.at(11, 2) = Cell{0x1B, 0x70};  // an escape byte on the screen is a glyph, not a sequence
    return s;
}

constexpr std::string_view enterAlternate = "\x1b[?1049h";
constexpr std::string_view leaveAlternate = "\x1b[?1049l";

TEST(NcursesTerminal, DrawsOnTheAlternateScreenAndGivesTheScreenBack) {
    PtyChild child([](int fd) {
        NcursesTerminal terminal;
        terminal.show(greeting());
        report(fd, terminal.monochrome() ? 1 : 0);
    });
    ASSERT_TRUE(child.started());
    const int status = child.finish();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string& out = child.output();
    const auto enter = out.find(enterAlternate);
    const auto hello = out.find("HELLO");
    const auto leave = out.rfind(leaveAlternate);
    ASSERT_NE(enter, std::string::npos);
    ASSERT_NE(hello, std::string::npos);
    ASSERT_NE(leave, std::string::npos);
    EXPECT_LT(enter, hello);
    EXPECT_LT(hello, leave);
    EXPECT_NE(out.find("\xe2\x98\xba\xe2\x86\x90"), std::string::npos);  // ☺←
    EXPECT_EQ(child.waitForReports(1), std::vector<int>{0});
}

TEST(NcursesTerminal, DecodesKeysAndTellsEscAloneFromASequence) {
    PtyChild child([](int fd) {
        NcursesTerminal terminal;
        terminal.show(greeting());
        report(fd, -1000);  // ready
        for (int i = 0; i < 6; ++i) report(fd, terminal.readKey(-1));
    });
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.waitForReports(1).size(), 1u);
    child.type("\x1b[A\x1bOP\x1b[5;5~x");
    ASSERT_EQ(child.waitForReports(5).size(), 5u);
    // Esc on its own: nothing follows until the key has been reported.
    child.type("\x1b");
    ASSERT_EQ(child.waitForReports(6).size(), 6u);
    child.type("\r");
    const std::vector<int> keys = child.waitForReports(7);
    EXPECT_EQ(keys, (std::vector<int>{-1000, key::Up, key::F1, key::CtrlPgUp, 'x', key::Esc, key::Enter}));
    const int status = child.finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(NcursesTerminal, AKeyWaitWithALimitEndsWithoutAKey) {
    PtyChild child([](int fd) {
        NcursesTerminal terminal;
        report(fd, terminal.readKey(30));
        report(fd, terminal.readKey(0));
    });
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.waitForReports(2), (std::vector<int>{key::None, key::None}));
    child.finish();
}


// Keys typed while the notice hides the screen are discarded: Esc and y
// would otherwise end TARNO unseen, F1 open a help page no one sees.
TEST(NcursesTerminal, ATooSmallTerminalShowsANoticeAndDiscardsTheKeysTypedMeanwhile) {
    PtyChild child([](int fd) {
        NcursesTerminal terminal;
        terminal.show(greeting());
        report(fd, 1);
        const KeyCode k = terminal.readKey(-1);
        report(fd, terminal.screenVisible() ? k : -k);
        report(fd, terminal.readKey(-1));
    });
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.waitForReports(1).size(), 1u);
    resize(child.master(), 20, 60);
    kill(child.pid(), SIGWINCH);  // the kernel sends it too; once more does no harm
    const std::size_t noticeAt = child.waitForOutput("TARNO needs a terminal of at least 80x25");
    ASSERT_NE(noticeAt, std::string::npos);
    child.type("\x1by" "a" "\x1bOP");
    child.type("\x1b");
    // Past the lone Esc's wait, so that all of it is read behind the notice.
    std::this_thread::sleep_for(300ms);
    resize(child.master(), 30, 100);
    kill(child.pid(), SIGWINCH);
    // The whole screen is drawn again once there is room.
    EXPECT_NE(child.waitForOutput("HELLO", noticeAt), std::string::npos) << child.output().substr(noticeAt);
    child.type("b");
    child.type("c");
    EXPECT_EQ(child.waitForReports(3), (std::vector<int>{1, 'b', 'c'}));
    child.finish();
}

// A program that writes BEL in a loop must not flood the terminal: the bells
// rung between two drawings go out as one, with the drawing.
TEST(NcursesTerminal, BellsRungBetweenTwoDrawingsAreOneBell) {
    PtyChild child([](int fd) {
        NcursesTerminal terminal;
        terminal.show(greeting());
        report(fd, 1);
        for (int i = 0; i < 10000; ++i) terminal.beep();
        terminal.show(greeting());
        for (int i = 0; i < 3; ++i) terminal.beep();
        terminal.show(greeting());
        terminal.show(greeting());
        report(fd, 2);
    });
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.waitForReports(2).size(), 2u);
    child.finish();
    const std::string& out = child.output();
    // The first drawing's own bytes hold no BEL but a title string's end may;
    // count only after it.
    const std::size_t first = out.find("HELLO");
    ASSERT_NE(first, std::string::npos);
    const std::string rest = out.substr(first);
    std::size_t bells = 0;
    for (std::size_t at = rest.find('\a'); at != std::string::npos; at = rest.find('\a', at + 1)) ++bells;
    EXPECT_EQ(bells, 2u) << "one bell for each drawing after bells were rung";
}

// While the program is busy a resize leaves the signal pending; the notice
// descriptor tells a watcher on another thread, and the next drawing takes it.
TEST(NcursesTerminal, AResizeWhileBusyIsNoticedAndDrawnAtTheNextShow) {
    PtyChild child([](int fd) {
        NcursesTerminal terminal;
        terminal.show(greeting());
        report(fd, terminal.resizeNoticeFd() >= 0 ? 1 : 0);
        pollfd notice{terminal.resizeNoticeFd(), POLLIN, 0};
        report(fd, poll(&notice, 1, 5000));
        terminal.show(greeting());
        notice.revents = 0;
        report(fd, poll(&notice, 1, 0));
        // Asleep for a key, a resize is drawn at once, and the wait goes on.
        report(fd, terminal.waitForInput(-1, 3000) ? 1 : 0);
        report(fd, terminal.readKey(0));
    });
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.waitForReports(1), std::vector<int>{1});
    resize(child.master(), 20, 60);
    EXPECT_EQ(child.waitForReports(2), (std::vector<int>{1, 1})) << "no notice of the resize";
    const std::size_t noticeAt = child.waitForOutput("TARNO needs a terminal of at least 80x25");
    ASSERT_NE(noticeAt, std::string::npos);
    EXPECT_EQ(child.waitForReports(3), (std::vector<int>{1, 1, 0})) << "the resize was not taken by the drawing";
    resize(child.master(), 25, 80);
    kill(child.pid(), SIGWINCH);
    EXPECT_NE(child.waitForOutput("HELLO", noticeAt), std::string::npos) << "not drawn while asleep";
    child.type("q");
    EXPECT_EQ(child.waitForReports(5), (std::vector<int>{1, 1, 0, 1, 'q'}));
    child.finish();
}

// The shapes are asked for by prompts (underline) and insert mode (block);
// each must reach the terminal with the frame that asks for it, and the
// terminal's own shape must come back at the end.
TEST(NcursesTerminal, CursorShapesReachTheTerminalWithTheirFrameAndTheOwnShapeComesBack) {
    constexpr std::string_view underline = "\x1b[4 q";
    constexpr std::string_view block = "\x1b[2 q";
    constexpr std::string_view terminalsOwn = "\x1b[0 q";
    PtyChild child([](int fd) {
        NcursesTerminal terminal;
        Screen s = greeting();
        s.cursorShape = CursorShape::Line;
        terminal.show(s);
        report(fd, 1);
        terminal.readKey(-1);
        s.cursorShape = CursorShape::Block;
        s.at(0, 1) = Cell{'I', 0x17};
        terminal.show(s);
        report(fd, 2);
        terminal.readKey(-1);
    });
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.waitForReports(1).size(), 1u);
    const std::size_t lineAt = child.waitForOutput(underline);
    ASSERT_NE(lineAt, std::string::npos) << "the underline shape was not sent while TARNO ran";
    EXPECT_LT(child.output().find("HELLO"), lineAt);
    EXPECT_EQ(child.output().find(leaveAlternate), std::string::npos);
    child.type("x");
    ASSERT_EQ(child.waitForReports(2).size(), 2u);
    const std::size_t blockAt = child.waitForOutput(block, lineAt);
    ASSERT_NE(blockAt, std::string::npos) << "the block shape was not sent while TARNO ran";
    EXPECT_EQ(child.output().find(leaveAlternate), std::string::npos);
    child.type("y");
    const int status = child.finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string& out = child.output();
    const std::size_t ownAt = out.find(terminalsOwn, blockAt);
    ASSERT_NE(ownAt, std::string::npos) << "the terminal's own cursor shape was not restored";
    EXPECT_LT(ownAt, out.rfind(leaveAlternate));
    // Nothing sets a shape of TARNO's again afterwards.
    EXPECT_EQ(out.find(block, ownAt), std::string::npos);
    EXPECT_EQ(out.find(underline, ownAt), std::string::npos);
}

// Over a slow link the bytes of one key may come far apart: a sequence that
// has begun is waited for, while a lone Esc keeps its short wait.
TEST(NcursesTerminal, ABegunSequenceIsWaitedForLongerThanALoneEsc) {
    PtyChild child([](int fd) {
        NcursesTerminal terminal;
        terminal.show(greeting());
        report(fd, 1);
        for (int i = 0; i < 4; ++i) report(fd, terminal.readKey(-1));
    });
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.waitForReports(1).size(), 1u);
    child.type("\x1b[");
    std::this_thread::sleep_for(150ms);
    child.type("D");
    ASSERT_EQ(child.waitForReports(2).size(), 2u);
    child.type("\x1bO");
    std::this_thread::sleep_for(150ms);
    child.type("P");
    ASSERT_EQ(child.waitForReports(3).size(), 3u);
    child.type("\x1b");
    std::this_thread::sleep_for(300ms);
    child.type("x");
    EXPECT_EQ(child.waitForReports(5), (std::vector<int>{1, key::Left, key::F1, key::Esc, 'x'}));
    child.finish();
}

TEST(NcursesTerminal, EscDelaySetsTheWaitForALoneEsc) {
    PtyChild child([](int fd) {
        setenv("ESCDELAY", "1500", 1);
        NcursesTerminal terminal;
        terminal.show(greeting());
        report(fd, 1);
        for (int i = 0; i < 2; ++i) report(fd, terminal.readKey(-1));
    });
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.waitForReports(1).size(), 1u);
    // Within the wait: Esc and x are one Alt-x, which means nothing.
    child.type("\x1b");
    std::this_thread::sleep_for(200ms);
    child.type("x");
    std::this_thread::sleep_for(100ms);
    child.type("y");
    ASSERT_EQ(child.waitForReports(2).size(), 2u);
    child.type("\x1b");
    EXPECT_EQ(child.waitForReports(3), (std::vector<int>{1, 'y', key::Esc}));
    child.finish();
}

// Without a UTF-8 locale the glyphs cannot be written as such: lines come
// from the terminal's line-drawing set (SO ... SI on xterm), and the other
// glyphs are their nearest ASCII, never blanks. (xterm switches to the set
// with ESC ( 0, in which l q k are the corners and line of a box.)
TEST(NcursesTerminal, WithoutAUtf8LocaleLinesUseTheLineDrawingSetAndOtherGlyphsTheNearestAscii) {
    PtyChild child([](int fd) {
        unsetenv("LC_ALL");
        setenv("LANG", "C", 1);
        NcursesTerminal terminal;
        Screen s;
        const uint8_t frame[] = {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xC4, 0xD9};
        for (int i = 0; i < 3; ++i) s.at(i, 0) = Cell{frame[i], 0x07};
        s.at(0, 1) = Cell{frame[3], 0x07};
        for (int i = 0; i < 3; ++i) s.at(i, 2) = Cell{frame[4 + i], 0x07};
        const uint8_t text[] = {'N', 0x81, 'r', 0x82, ' ', 0x1A, ' ', 0xF1};  // Nüré → ±
        for (int i = 0; i < 8; ++i) s.at(10 + i, 5) = Cell{text[i], 0x07};
        terminal.show(s);
        report(fd, 1);
    });
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.waitForReports(1).size(), 1u);
    child.finish();
    // Without the colour and attribute changes between the characters.
    const std::string out = std::regex_replace(child.output(), std::regex("\x1b\\[[0-9;]*m"), "");
    EXPECT_NE(out.find("\x1b(0lqk"), std::string::npos) << testing::PrintToString(out);
    EXPECT_NE(out.find("mqj"), std::string::npos);
    EXPECT_NE(out.find("Nure > +"), std::string::npos) << testing::PrintToString(out);
    EXPECT_EQ(out.find("\xe2\x94"), std::string::npos);  // no UTF-8 line drawing
}

enum class Death { FromOutside, Abort, StackOverflow };

struct DeathCase {
    const char* name;
    int signal;
    Death death;
};

void PrintTo(const DeathCase& c, std::ostream* os) { *os << c.name; }

class SignalRestores : public ::testing::TestWithParam<DeathCase> {};

TEST_P(SignalRestores, TheTerminalBeforeTheProgramEnds) {
    const DeathCase c = GetParam();
    PtyChild child([c](int fd) {
        NcursesTerminal terminal;
        terminal.show(greeting());
        report(fd, 1);
        if (c.death == Death::Abort) std::abort();
        if (c.death == Death::StackOverflow) {
            // Soon reached, however large the limit the tests were started with.
            const rlimit small{1 << 20, RLIM_INFINITY};
            setrlimit(RLIMIT_STACK, &small);
            test::overflowStack(0);
        }
        for (;;) terminal.readKey(-1);
    });
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.waitForReports(1).size(), 1u);
    if (c.death == Death::FromOutside) kill(child.pid(), c.signal);
    const int status = child.finish();
    if (c.death == Death::StackOverflow && WIFEXITED(status)) {
        // The sanitizers' own handler, called after the restore, ends it with a report.
        EXPECT_NE(WEXITSTATUS(status), 0);
    } else {
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), c.signal);
    }
    const std::string& out = child.output();
    const auto hello = out.find("HELLO");
    ASSERT_NE(hello, std::string::npos);
    EXPECT_NE(out.find(leaveAlternate, hello), std::string::npos);
    termios line{};
    ASSERT_EQ(tcgetattr(child.master(), &line), 0);
    EXPECT_TRUE(line.c_lflag & ICANON);
    EXPECT_TRUE(line.c_lflag & ECHO);
    EXPECT_TRUE(line.c_lflag & ISIG);
}

TEST(NcursesTerminal, ASignalLeavesTheAlternateScreenWhenInputIsReadOnly) {
    PtyChild child(
        [](int fd) {
            NcursesTerminal terminal;
            terminal.show(greeting());
            report(fd, 1);
            for (;;) terminal.readKey(-1);
        },
        true);
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.waitForReports(1).size(), 1u);
    kill(child.pid(), SIGTERM);
    const int status = child.finish();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    const std::string& out = child.output();
    const auto hello = out.find("HELLO");
    ASSERT_NE(hello, std::string::npos);
    EXPECT_NE(out.find(leaveAlternate, hello), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(NcursesTerminal, SignalRestores,
                         ::testing::Values(DeathCase{"Term", SIGTERM, Death::FromOutside},
                                           DeathCase{"Hangup", SIGHUP, Death::FromOutside},
                                           DeathCase{"Interrupt", SIGINT, Death::FromOutside},
                                           DeathCase{"Abort", SIGABRT, Death::Abort},
                                           DeathCase{"StackOverflow", SIGSEGV, Death::StackOverflow}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarno

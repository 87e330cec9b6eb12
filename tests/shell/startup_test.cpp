/*
 * Checks what start-up leaves on the screen and in the session under different options, and that
 * ending the program gives the terminal back. The common path is parsed options, a Session built
 * on a scripted terminal, then startUp, which waits at the banner for a key before the command
 * screen can be checked. Most tests take that path through start(); those about the banner, its
 * key or a second terminal build the Session themselves. Reads through row() refresh the console
 * first, while attributes, cursor and shownAt() give what the terminal last received, so a refresh
 * has to come before them once the banner is gone.
 */
#include "shell/startup.h"

#include <gtest/gtest.h>

#include "session_fixture.h"
#include "shell/banner.h"
#include "shell/shown_file_name.h"

namespace tarno {
namespace {

using StartupTest = test::SessionTest;

constexpr std::string_view statusLine = "Code and data are separate, Hardware emulation is disabled";

// No key is queued, so startUp runs out of input at the banner and throws, which leaves the banner
// on the terminal to be examined. start() would not do here, as the key it queues ends that wait.
TEST_F(StartupTest, BannerLinesAreCentredInTheFullScreenWindow) {
    session = std::make_unique<Session>(terminal, parseOptions({}));
    freezeWhenKeysRunOut([&] { startUp(*session); });
    EXPECT_EQ(shownAt(0, 0, 1), "+");
    EXPECT_EQ(shownAt(79, 24, 1), "+");
    for (std::size_t i = 0; i < bannerLines.size(); ++i) {
        const std::string_view line = bannerLines[i];
        const int y = 1 + 6 + static_cast<int>(i);
        if (line.empty()) {
            EXPECT_EQ(terminal.text(y).substr(1, 78), std::string(78, ' ')) << i;
            continue;
        }
        // Centres within the 78 columns inside the border; an odd column left over falls on the
        // right. A line of 13 characters gets (78 - 13) / 2 = 32, so it starts at x = 33.
        const int x = 1 + (78 - static_cast<int>(line.size())) / 2;
        EXPECT_EQ(shownAt(x, y, line.size()), line) << i;
        EXPECT_EQ(shownAt(x - 1, y, 1), " ") << i;
    }
    EXPECT_EQ(shownAt(33, 7, 13), ">>> TARNO <<<");
    EXPECT_EQ(terminal.attr(40, 12), 0x70);
    EXPECT_EQ(terminal.shown().cursorShape, CursorShape::Hidden);
}

TEST_F(StartupTest, NoArgumentsShowTheStatusLineAndTheHelpHint) {
    start();
    EXPECT_EQ(row(19).substr(1, statusLine.size()), statusLine);
    EXPECT_EQ(row(20).substr(1, 17), "Press F1 for help");
    EXPECT_EQ(session->machine->cpu.pc, 0x0000);
    EXPECT_EQ(session->positions.codeWindowStart, 0x0000);
    EXPECT_EQ(session->styles, &colourStyles);
    EXPECT_EQ(session->console.activeWindow(), session->windows.messages);
    EXPECT_EQ(session->currentFileName, ".HEX");
}

// F1 is used because it would open help if it were read as a command; the status line in its usual
// place shows that the key ended the banner and did nothing more.
TEST_F(StartupTest, TheBannerKeyIsNotTakenAsACommand) {
    session = std::make_unique<Session>(terminal, parseOptions({}));
    terminal.pushKey(key::F1);
    startUp(*session);
    EXPECT_EQ(terminal.keysLeft(), 0u);
    EXPECT_EQ(row(19).substr(1, statusLine.size()), statusLine);
}

TEST_F(StartupTest, FourWindowsStandWhereTheLayoutPutsThem) {
    start();
    // Called only for its refresh: the attribute reads below do not bring the terminal up to date
    // themselves.
    row(0);
    EXPECT_EQ(terminal.attr(1, 2), 0x17);
    EXPECT_EQ(terminal.attr(1, 1), 0x71) << "the PC's line is reversed";
    EXPECT_EQ(terminal.attr(44, 1), 0x57);
    EXPECT_EQ(terminal.attr(60, 1), 0x47);
    EXPECT_EQ(terminal.attr(1, 23), 0x30);
    // Corners of the four frames: three side by side spanning columns 0-42, 43-58 and 59-79 down
    // to row 17, and one of full width from row 18 to row 24.
    for (auto [x, y] : {std::pair{0, 0}, {42, 0}, {43, 0}, {58, 0}, {59, 0}, {79, 0}, {0, 17}, {0, 18}, {79, 24}}) {
        EXPECT_EQ(shownAt(x, y, 1), "+") << x << "," << y;
    }
    EXPECT_EQ(terminal.shown().cursorShape, CursorShape::Hidden);
}

// A byte written through external memory must be readable at the same address through program
// memory. Each spelling of the option gets its own terminal and session, so neither can pass on
// what the other left.
TEST_F(StartupTest, OverlayPutsOneBlockUnderCodeAndData) {
    for (std::string_view option : {"/overlay", "-O"}) {
        ScriptedTerminal local;
        Session s(local, parseOptions(std::vector<std::string_view>{option}));
        local.pushKey(' ');
        startUp(s);
        s.console.refresh();
        EXPECT_EQ(local.text(19).substr(1, 60), "Code and data are overlapped, Hardware emulation is disabled") << option;
        (*s.machine->external)[0x1234] = 0x5A;
        EXPECT_EQ((*s.machine->program)[0x1234], 0x5A) << option;
    }
}

TEST_F(StartupTest, SeparateBlocksByDefault) {
    start();
    (*session->machine->external)[0x1234] = 0x5A;
    EXPECT_EQ((*session->machine->program)[0x1234], 0x00);
}

TEST_F(StartupTest, MonochromeFromTheOptionOrTheDisplay) {
    start({"-m"});
    EXPECT_EQ(session->styles, &monochromeStyles);
    row(0);
    EXPECT_EQ(terminal.attr(1, 2), 0x07);
    EXPECT_EQ(terminal.attr(1, 1), 0x70) << "the PC's line is reversed";
    EXPECT_EQ(terminal.attr(60, 1), 0x07);

    // The second half gives no option, so the monochrome styles can only come from what the
    // display reports.
    ScriptedTerminal monoDisplay;
    monoDisplay.setMonochrome(true);
    Session s(monoDisplay, parseOptions({}));
    monoDisplay.pushKey(' ');
    startUp(s);
    EXPECT_EQ(s.styles, &monochromeStyles);
    s.console.refresh();
    for (auto [x, y] : {std::pair{1, 2}, {44, 1}, {60, 1}, {1, 23}}) EXPECT_EQ(monoDisplay.attr(x, y), 0x07);
}

TEST_F(StartupTest, ProcessorStartsInItsResetState) {
    start();
    const Machine& m = *session->machine;
    EXPECT_EQ(m.cpu.sp, 0x07);
    EXPECT_EQ(m.sfr.at(0x80), 0xFF);
    EXPECT_EQ(m.sfr.at(0xB0), 0xFF);
    EXPECT_EQ(m.sfr.at(0x98), 0x00);
    // The processor must point at this session's own port, not at a copy or at null.
    EXPECT_EQ(m.serial, &session->serialPort);
    EXPECT_TRUE(activeBreakpoints(session->breakpoints).empty());
}

// The record holds only 75 80, and the third byte of the MOV is the 00 already in memory at 0102.
// That makes the instruction three bytes long and puts the next line of the code window at 0103.
TEST_F(StartupTest, NamedFileIsLoadedAndTheCodeWindowStartsAtItsPc) {
    // Two bytes at 0100: the PC goes to the first data record.
    const std::string file = writeFile("PROG.HEX", ":02010000758008\n:00000001FF\n");
    // Two file names are given and the later one wins. The hint on row 21, straight after that
    // file's message, shows that the earlier name added no line of its own.
    start({"PROG.HEX", "/m", file});
    EXPECT_EQ(session->currentFileName, file);
    EXPECT_EQ(session->styles, &monochromeStyles);
    EXPECT_EQ(session->machine->cpu.pc, 0x0100);
    EXPECT_EQ(session->positions.codeWindowStart, 0x0100);
    EXPECT_EQ((*session->machine->program)[0x0100], 0x75);
    EXPECT_EQ((*session->machine->program)[0x0101], 0x80);
    // The code and register windows are drawn from the loaded program.
    EXPECT_EQ(row(1).substr(1, 29), "0100 75 80 00   MOV   P0,#00 ");
    EXPECT_EQ(row(2).substr(1, 20), "0103 00         NOP ");
    EXPECT_EQ(row(7).substr(44, 14), "PC  :0100     ");
    EXPECT_EQ(row(1).substr(60, 19), "0000 : 00 00 00 00 ");
    EXPECT_EQ(row(19).substr(1, statusLine.size()), statusLine);
    const std::string shown = shownFileName(file);
    EXPECT_EQ(row(20).substr(1, shown.size() + 2), shown + ": ");
    EXPECT_EQ(row(21).substr(1, 17), "Press F1 for help");
}

// A leading slash does not make an argument an option: /X.hex is taken as a file name, and its
// failure uses one message line before the usual hint.
TEST_F(StartupTest, FailedLoadIsReportedAndStartUpGoesOn) {
    start({"/X.hex"});
    EXPECT_EQ(row(20).substr(1, 8), "/X.hex: ");
    EXPECT_NE(row(20).find("Unable to access"), std::string::npos) << row(20);
    EXPECT_EQ(row(21).substr(1, 17), "Press F1 for help");
}

TEST_F(StartupTest, SerialOutputGoesToTheActiveWindow) {
    start();
    // The newline leaves the line of the help hint, so the text starts at column 1 of row 21 and
    // the cursor ends at column 3.
    session->serialPort.writeSbuf('\n');
    for (char c : std::string_view("Hi")) session->serialPort.writeSbuf(static_cast<uint8_t>(c));
    EXPECT_EQ(row(21).substr(1, 2), "Hi");
    EXPECT_EQ(terminal.shown().cursorX, 3);
    EXPECT_EQ(terminal.shown().cursorY, 21);
}

// runTarno goes through the whole session, so every key is queued beforehand in the order it will
// be asked for. An empty queue at the end shows that the refused termination returned to the
// commands and that the second one was accepted.
TEST_F(StartupTest, TerminationGivesBackTheScreenAsBefore) {
    terminal.pushKey(' ');       // the banner
    terminal.pushKey(key::F1);   // a help page, left with Esc
    terminal.pushKey(key::Esc);
    terminal.pushKey(key::Esc);  // terminate? no
    terminal.pushKey('n');
    terminal.pushKey(key::Esc);  // terminate? yes
    terminal.pushKey('y');
    EXPECT_EQ(runTarno(terminal, parseOptions({})), 0);
    EXPECT_EQ(terminal.keysLeft(), 0u);
    EXPECT_EQ(terminal.shown().cells, Screen{}.cells);
    EXPECT_EQ(terminal.shown().cursorShape, Screen{}.cursorShape);
    EXPECT_EQ(terminal.shown().cursorX, 0);
    EXPECT_EQ(terminal.shown().cursorY, 0);
}

}  // namespace
}  // namespace tarno

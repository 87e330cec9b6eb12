/*
 * Runs the SFR editing command against a scripted terminal and checks both the screen and the
 * machine's register file. Each fixture test starts a session and queues its keys before the
 * command runs, because the command takes its input from that queue. The command then runs either
 * until the keys are used up, leaving its window on screen to be read, or to an Esc that returns
 * to the caller. Drawing the list is itself a read of the registers and changes SCON, so the
 * expected values allow for that. The last test needs no session and checks the register list, its
 * letters and its window sizes directly.
 */
#include "shell/editor_commands.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "cpu/sfr_addresses.h"
#include "session_fixture.h"
#include "shell/command_loop.h"
#include "views/sfr_window.h"

namespace tarno::test {
namespace {

// The SFR window's list in the name table's stored form: P0 to PCON.
constexpr std::string_view registerList =
    "\x80" "P0" "\x90" "P1" "\xA0" "P2" "\xB0" "P3" "\xB8" "IP" "\xA8" "IE" "\x89" "TMOD" "\x88" "TCON"
    "\xC8" "T2CON" "\x8C" "TH0" "\x8A" "TL0" "\x8D" "TH1" "\x8B" "TL1" "\xCD" "TH2" "\xCC" "TL2"
    "\xCB" "RCAP2H" "\xCA" "RCAP2L" "\x98" "SCON" "\x99" "SBUF" "\x87" "PCON";

class SfrCommandTest : public SessionTest {
protected:
    void SetUp() override { start(); }
    Machine& machine() { return *session->machine; }
    void keys(std::initializer_list<KeyCode> list) {
        for (KeyCode k : list) terminal.pushKey(k);
    }
    // F from the command loop, on the name table itself.
    void editUntilKeysRunOut() {
        freezeWhenKeysRunOut([&] { executeCommand(*session, 'f'); });
    }
    // Adds Esc behind the keys already queued, so the edits are done and the window closed before
    // a test reads the registers. It uses the capital F, the other helper the small one, so both
    // cases of the command key are covered.
    void editToEsc() {
        keys({key::Esc});
        EXPECT_EQ(executeCommand(*session, 'F'), CommandFinish::Refresh);
    }
    // Row i of the list: the window's interior starts at column 7, row 2.
    std::string listRow(int i) { return shownAt(8, 2 + i, 15); }
};

TEST_F(SfrCommandTest, AfterStartUpTheListShowsPortsFFAndScon02) {
    editUntilKeysRunOut();
    const char* expected[] = {"A: P0       -FF", "B: P1       -FF", "C: P2       -FF", "D: P3       -FF",
                              "E: IP       -00", "F: IE       -00", "G: TMOD     -00", "H: TCON     -00",
                              "I: T2CON    -00", "J: TH0      -00", "K: TL0      -00", "L: TH1      -00",
                              "M: TL1      -00", "N: TH2      -00", "O: TL2      -00", "P: RCAP2H   -00",
                              "Q: RCAP2L   -00", "R: SCON     -02", "S: SBUF     -00", "T: PCON     -00"};
    for (int i = 0; i < 20; ++i) EXPECT_EQ(listRow(i), expected[i]) << "row " << i;
    EXPECT_EQ(shownAt(7, 1, 6), " SFRs ");
    EXPECT_EQ(shownAt(6, 1, 1), "+");
    // Corners at columns 6 and 24 and rows 1 and 22 give 19 by 22: the twenty rows and two border
    // lines.
    EXPECT_EQ(shownAt(24, 22, 1), "+") << "19 by 22";
    EXPECT_EQ(terminal.attr(8, 2), 0x67);
    EXPECT_EQ(machine().sfr.at(sfr::SCON), 0x02) << "the read set TI";
}

TEST_F(SfrCommandTest, ALetterInEitherCaseWritesTheLowByte) {
    // Three digits are typed for TCON: 1FF is cut to its low byte, FF.
    keys({'g', '2', '1', key::Enter, 'H', '1', 'f', 'f', key::Enter});
    editToEsc();
    EXPECT_EQ(machine().sfr.at(sfr::TMOD), 0x21);
    EXPECT_EQ(machine().sfr.at(sfr::TCON), 0xFF);
}

TEST_F(SfrCommandTest, ThePromptNamesTheRegister) {
    keys({'g'});
    editUntilKeysRunOut();
    EXPECT_NE(row(11).find("New value for TMOD? "), std::string::npos) << row(11);
}

TEST_F(SfrCommandTest, EscOrEnterAloneAtThePromptWriteNothing) {
    // The 1 typed before Esc is dropped with the prompt, and Enter on an empty prompt counts as no
    // value, not as 00.
    keys({'a', '1', key::Esc, 'b', key::Enter});
    editToEsc();
    EXPECT_EQ(machine().sfr.at(sfr::P0), 0xFF);
    EXPECT_EQ(machine().sfr.at(sfr::P1), 0xFF);
}

TEST_F(SfrCommandTest, LettersPastTheListAndSpaceChangeNothing) {
    const SfrFile before = machine().sfr;
    keys({'u', 'Z', ' ', '1'});
    editUntilKeysRunOut();
    EXPECT_EQ(listRow(0), "A: P0       -FF");
    EXPECT_EQ(session->sfrColumn, 0u);
    SfrFile expected = before;
    // TI is the one difference allowed, set when the list read SCON to draw it.
    expected.at(sfr::SCON) |= sfr::TI;
    EXPECT_EQ(machine().sfr.bytes, expected.bytes);
}

TEST_F(SfrCommandTest, WritingSconShowsTiSetByTheNextRead) {
    // r is the eighteenth letter, so it picks SCON at index 17. The 50 written becomes 52 when the
    // redrawn list reads it and sets TI (02).
    keys({'r', '5', '0', key::Enter});
    editUntilKeysRunOut();
    EXPECT_EQ(listRow(17), "R: SCON     -52");
}

TEST_F(SfrCommandTest, WritingSbufTransmitsIntoTheListWindowAndKeepsTheStoredByte) {
    machine().sfr.at(sfr::SBUF) = 0x33;
    keys({'s', '4', '1', key::Enter});
    editUntilKeysRunOut();
    EXPECT_EQ(listRow(18), "S: SBUF     -33");
    // The list's output position was after the last row drawn when the byte came.
    EXPECT_EQ(shownAt(23, 21, 1), "A");
}

TEST(SfrList, EntriesAndLetters) {
    const SfrList list = SfrNameTable::sfrWindowEntries();
    std::string stored;
    for (const SfrName& entry : list) stored.append(1, static_cast<char>(entry.address)).append(entry.name);
    EXPECT_EQ(stored, registerList);
    EXPECT_EQ(list.size(), 20u);
    EXPECT_EQ(list[0].name, "P0");
    EXPECT_EQ(list[15].name, "RCAP2H");
    EXPECT_EQ(list[19].address, 0x87);
    EXPECT_EQ(sfrEntryForLetter(list, 0, 't'), 19u);
    EXPECT_FALSE(sfrEntryForLetter(list, 0, 'U'));
    EXPECT_FALSE(sfrEntryForLetter(list, 1, 'A')) << "no second column";
    // Twenty entries fit one column; the twenty-first opens a second and widens the window by 17,
    // from 19 to 36.
    EXPECT_EQ(sfrWindowWidth(20), 19);
    EXPECT_EQ(sfrWindowWidth(21), 36);
    EXPECT_EQ(sfrColumnCount(20), 1u);
    EXPECT_EQ(sfrColumnCount(21), 2u);
}

}  // namespace
}  // namespace tarno::test

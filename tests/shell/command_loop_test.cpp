/*
 * Feeds keys to the shell's command dispatch and checks the session, the screen and the returned
 * value. executeCommand carries out one key and returns a CommandFinish that names what has to be
 * drawn again; runCommand also draws it and returns false once the user has confirmed termination.
 * Commands that open a prompt read the keys queued on the terminal beforehand. To look at a prompt
 * while it is still open, a test wraps the call in freezeWhenKeysRunOut and then reads the screen.
 */
#include "shell/command_loop.h"

#include <gtest/gtest.h>

#include "session_fixture.h"

namespace tarno {
namespace {

// Each test begins with a session already started, so the windows are drawn before the first key.
class CommandLoopTest : public test::SessionTest {
protected:
    void SetUp() override { start(); }
    ViewPositions& positions() { return session->positions; }
    // The L prompt's interior starts at column 11 of row 11; its field 11 further on.
    static constexpr int fieldX = 22;
};

TEST_F(CommandLoopTest, MemoryWindowScrollingWrapsAtSixteenBits) {
    struct Case {
        uint16_t from;
        KeyCode key;
        uint16_t to;
    };
    // A row is 4 bytes and a page 0x40, so Up from 0000 gives FFFC and PgUp gives FFC0. The start
    // is not rounded to a row: FFFE + 4 wraps to 0002.
    const Case cases[] = {{0x0000, key::Up, 0xFFFC},   {0xFFFC, key::Down, 0x0000}, {0x0010, key::Up, 0x000C},
                          {0x0000, key::PgUp, 0xFFC0}, {0xFFC0, key::PgDn, 0x0000}, {0x0020, key::PgDn, 0x0060},
                          {0xFFFE, key::Down, 0x0002}};
    for (const Case& c : cases) {
        positions().memoryWindowStart = c.from;
        EXPECT_EQ(executeCommand(*session, c.key), CommandFinish::Refresh);
        EXPECT_EQ(positions().memoryWindowStart, c.to) << std::hex << c.from << " key " << c.key;
    }
}

TEST_F(CommandLoopTest, LettersWorkInEitherCase) {
    session->machine->cpu.pc = 0x1234;
    EXPECT_TRUE(runCommand(*session, 'j'));
    EXPECT_EQ(positions().codeWindowStart, 0x1234);
    // A second pc value, so that the upper-case key cannot pass on what the lower-case one left
    // behind.
    session->machine->cpu.pc = 0x0042;
    EXPECT_TRUE(runCommand(*session, 'J'));
    EXPECT_EQ(positions().codeWindowStart, 0x0042);

    freezeWhenKeysRunOut([&] { runCommand(*session, 'l'); });
    EXPECT_EQ(shownAt(11, 11, 11), "Load file? ");
}

TEST_F(CommandLoopTest, KeysOfNoCommandOnlyRefresh) {
    const std::string before = row(19) + row(20);
    // A key without a binding is not an error: the loop goes on, nothing is reported and there is
    // no beep.
    for (KeyCode k : {KeyCode{'Z'}, KeyCode{'q'}, KeyCode{'y'}, KeyCode{'!'}, key::F10, key::Home,
                      key::Enter, KeyCode{'1'}}) {
        EXPECT_EQ(executeCommand(*session, k), CommandFinish::Refresh) << k;
        EXPECT_TRUE(runCommand(*session, k)) << k;
    }
    EXPECT_EQ(row(19) + row(20), before);
    EXPECT_EQ(terminal.beeps(), 0);
}

TEST_F(CommandLoopTest, NextCodePageStartsAtTheLastLine) {
    positions().codeWindowStart = 0x0000;
    // Set by hand here, so the result depends on this value alone and not on what was last drawn.
    positions().codeWindowLast = 0x0040;
    EXPECT_EQ(executeCommand(*session, 'n'), CommandFinish::Code);
    EXPECT_EQ(positions().codeWindowStart, 0x0040);
}

TEST_F(CommandLoopTest, SpaceStepsOneInstructionAndFollowsThePc) {
    MemoryBlock& code = *session->machine->program;
    code[0x0000] = 0x74;  // MOV A,#5B
    code[0x0001] = 0x5B;
    code[0x0002] = 0xA5;  // undefined
    EXPECT_EQ(executeCommand(*session, ' '), CommandFinish::Refresh);
    EXPECT_EQ(session->machine->cpu.a, 0x5B);
    // 5B is 0101 1011 with five ones, so the parity bit, bit 0 of PSW, is set.
    EXPECT_EQ(session->machine->cpu.psw, 0x01) << "endRun composes PSW: A has odd parity";
    EXPECT_EQ(session->machine->cpu.pc, 0x0002);
    EXPECT_EQ(session->machine->trace.next, 1);
    // The undefined opcode leaves the PC on it, step after step.
    EXPECT_EQ(executeCommand(*session, ' '), CommandFinish::Refresh);
    EXPECT_EQ(session->machine->cpu.pc, 0x0002);
}

TEST_F(CommandLoopTest, PgDnFourTimesShowsTheSameRowsAgain) {
    for (int i = 0; i < 256; ++i) session->machine->iram[i] = static_cast<uint8_t>(i);
    ASSERT_TRUE(runCommand(*session, key::Down));
    const std::string before = row(1).substr(60, 19);
    // Four pages are 4 * 0x40 = 0x100 bytes, the size of iram. The start goes from 0004 to 0104,
    // which is shown as 0004 again with the same bytes.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(runCommand(*session, key::PgDn));
    EXPECT_EQ(row(1).substr(60, 19), before);
    EXPECT_EQ(before, "0004 : 04 05 06 07 ");
    ASSERT_TRUE(runCommand(*session, key::Up));
    ASSERT_TRUE(runCommand(*session, key::Up));
    // Two rows up from 0104 is 00FC; the next row is 0100 and shows as 0000.
    EXPECT_EQ(row(1).substr(60, 19), "00FC : FC FD FE FF ");
    EXPECT_EQ(row(2).substr(60, 19), "0000 : 00 01 02 03 ");
}

// The memory keys scroll by what the window draws: Down brings the second
// row to the top, PgDn the row after the last one.
TEST_F(CommandLoopTest, MemoryKeysScrollByTheRowsTheWindowDraws) {
    // Each byte holds its own address, so a row's contents can be checked against the address in
    // front of it.
    for (int i = 0; i < 256; ++i) session->machine->iram[i] = static_cast<uint8_t>(i);
    // J draws the windows again, now with the new iram contents.
    ASSERT_TRUE(runCommand(*session, 'J'));
    const auto memoryRow = [&](int line) { return row(1 + line).substr(60, 19); };
    const auto addressAt = [&](int line) { return std::stoi(memoryRow(line).substr(0, 4), nullptr, 16); };
    const std::string second = memoryRow(1);
    const int last = addressAt(15);
    ASSERT_TRUE(runCommand(*session, key::Down));
    EXPECT_EQ(memoryRow(0), second);
    // Back to the first row, so that PgDn starts from the page that last was taken from: 003C + 4
    // = 0040.
    ASSERT_TRUE(runCommand(*session, key::Up));
    ASSERT_TRUE(runCommand(*session, key::PgDn));
    const int rowBytes = addressAt(1) - addressAt(0);
    EXPECT_EQ(addressAt(0), last + rowBytes);
    // The row reads like "0040 : 40 ...": characters 7 and 8 are the first byte, 2 and 3 the low
    // digits of the address.
    EXPECT_EQ(memoryRow(0).substr(7, 2), memoryRow(0).substr(2, 2)) << "the row shows the bytes from its address";
}

TEST_F(CommandLoopTest, NextCodePageRepeatsTheLastLineFirst) {
    MemoryBlock& code = *session->machine->program;
    code[0x0000] = 0x02;  // LJMP 1234: lines 0000, 0003, 0004 ... 0011
    code[0x0001] = 0x12;
    code[0x0002] = 0x34;
    ASSERT_TRUE(runCommand(*session, 'J'));  // drawn again over the new bytes
    ASSERT_TRUE(runCommand(*session, 'N'));
    EXPECT_EQ(positions().codeWindowStart, 0x0011);
    EXPECT_EQ(row(1).substr(1, 20), "0011 00         NOP ");
    // Row 16 is the window's last line: fifteen one-byte NOPs after 0011 lead to 0020, where the
    // next page begins.
    EXPECT_EQ(row(16).substr(1, 4), "0020");
    ASSERT_TRUE(runCommand(*session, 'n'));
    EXPECT_EQ(row(1).substr(1, 4), "0020");
}

TEST_F(CommandLoopTest, CodeAddressLeftWithEscRedrawsFromTheSameStart) {
    // Written behind the window's back, so the CLR A below can only appear if the command draws
    // the window again even after Esc.
    positions().codeWindowStart = 0x0040;
    (*session->machine->program)[0x0040] = 0xE4;  // CLR A, not drawn yet
    terminal.pushKey('5');
    terminal.pushKey(key::Esc);
    ASSERT_TRUE(runCommand(*session, key::F2));
    EXPECT_EQ(positions().codeWindowStart, 0x0040);
    EXPECT_EQ(row(1).substr(1, 23), "0040 E4         CLR   A");
}

struct CodeAddressCase {
    const char* name;
    std::vector<KeyCode> keys;
    uint16_t start;
    // Lets gtest print the case's name in a failure instead of its raw bytes.
    friend void PrintTo(const CodeAddressCase& c, std::ostream* os) { *os << c.name; }
};

class SetDisassemblerAddress : public CommandLoopTest, public ::testing::WithParamInterface<CodeAddressCase> {};

TEST_P(SetDisassemblerAddress, DigitsAndEnterReplaceTheStartOtherwiseItStays) {
    // A start other than 0 lets the Zero case tell a typed 0 from an empty field, which keeps the
    // old address.
    positions().codeWindowStart = 0x0100;
    for (KeyCode k : GetParam().keys) terminal.pushKey(k);
    EXPECT_EQ(executeCommand(*session, key::F2), CommandFinish::Code);
    EXPECT_EQ(positions().codeWindowStart, GetParam().start);
    // The prompt must take the closing key too, or it would be run as the next command.
    EXPECT_EQ(terminal.keysLeft(), 0u);
}

// The names become part of the test names, where gtest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(CommandLoop, SetDisassemblerAddress,
                         ::testing::Values(CodeAddressCase{"DigitsInEitherCase", {'1', 'a', '2', 'F', key::Enter}, 0x1A2F},
                                           CodeAddressCase{"Zero", {'0', key::Enter}, 0x0000},
                                           CodeAddressCase{"EnterAloneKeepsIt", {key::Enter}, 0x0100},
                                           CodeAddressCase{"EscKeepsIt", {'7', key::Esc}, 0x0100}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandLoopTest, CodeAddressPromptIsHexWithFourDigits) {
    // The field is full after four digits, so the 5 is dropped.
    terminal.pushKeys("12345");
    freezeWhenKeysRunOut([&] { executeCommand(*session, key::F2); });
    // "Code address? " is 14 long: width 21, column 29.
    EXPECT_EQ(shownAt(29, 10, 1), "+");
    EXPECT_EQ(shownAt(30, 11, 19), "Code address? 1234 ");
}

// N and Esc keep the loop running. Enter accepts the Y that the question offers, so it ends the
// loop just as y does.
TEST_F(CommandLoopTest, EscAsksAndOnlyYesOrEnterTerminates) {
    terminal.pushKey('N');
    EXPECT_TRUE(runCommand(*session, key::Esc));
    terminal.pushKey(key::Esc);
    EXPECT_TRUE(runCommand(*session, key::Esc));
    terminal.pushKey('y');
    EXPECT_FALSE(runCommand(*session, key::Esc));
    terminal.pushKey(key::Enter);
    EXPECT_FALSE(runCommand(*session, key::Esc));
}

TEST_F(CommandLoopTest, EscShowsTheTerminationQuestion) {
    freezeWhenKeysRunOut([&] { runCommand(*session, key::Esc); });
    EXPECT_EQ(shownAt(30, 11, 19), "Terminate TARNO ? Y");
}

TEST_F(CommandLoopTest, F1ShowsTheEmulatorCommandsUntilEsc) {
    // Enter does not close the page: it is still on the screen when the keys run out.
    terminal.pushKey(key::Enter);
    freezeWhenKeysRunOut([&] { runCommand(*session, key::F1); });
    EXPECT_EQ(shownAt(8, 3, 19), " Emulator commands ");
    EXPECT_EQ(shownAt(9, 18, 26), "V    - Vector to interrupt");

    terminal.pushKey(key::Esc);
    terminal.setIdleLimit(10000);
    EXPECT_EQ(executeCommand(*session, key::F1), CommandFinish::Direct);
    EXPECT_EQ(terminal.keysLeft(), 0u);
}

TEST_F(CommandLoopTest, LoadPromptShowsTheRememberedName) {
    freezeWhenKeysRunOut([&] { runCommand(*session, 'L'); });
    EXPECT_EQ(shownAt(10, 10, 1), "+");
    EXPECT_EQ(shownAt(69, 10, 1), "+");  // 60 wide
    EXPECT_EQ(shownAt(11, 11, 15), "Load file? .HEX");
    // The cursor waits at the start of the field although a name is already in it.
    EXPECT_EQ(terminal.shown().cursorX, fieldX);
    EXPECT_EQ(terminal.shown().cursorY, 11);
}

TEST_F(CommandLoopTest, LoadEditThenEscKeepsTheNameAndLoadsNothing) {
    terminal.pushKey(key::PgUp);  // clear the field
    terminal.pushKeys("NEW.HEX");
    terminal.pushKey(key::Esc);
    EXPECT_EQ(executeCommand(*session, 'l'), CommandFinish::Refresh);
    // Esc cancels the load but not the edit: the typed text is kept as the name and offered by the
    // next prompt.
    EXPECT_EQ(session->currentFileName, "NEW.HEX");
    EXPECT_EQ(row(21).substr(1, 78), std::string(78, ' ')) << "nothing reported";
    EXPECT_EQ(session->console.activeWindow(), session->windows.messages);

    freezeWhenKeysRunOut([&] { runCommand(*session, 'L'); });
    EXPECT_EQ(shownAt(11, 11, 18), "Load file? NEW.HEX");
}

TEST_F(CommandLoopTest, AFullNameFieldLeavesNoTraceOutsideThePrompt) {
    // The comma operator drops the value of row(0), so it is called only for its effect ahead of
    // the dump. The comparison below makes the same two calls in the same order.
    const std::string before = (row(0), terminal.dump());
    terminal.pushKey(key::PgUp);
    // The prompt is 60 wide; without its border and the 11 characters of the question, 47 columns
    // are left for the name. 49 characters do not fit and must not run over the border.
    terminal.pushKeys(std::string(49, 'z'));
    terminal.pushKey(key::Esc);
    EXPECT_EQ(executeCommand(*session, 'L'), CommandFinish::Refresh);
    EXPECT_EQ(session->currentFileName, std::string(49, 'z'));
    row(0);
    EXPECT_EQ(terminal.dump(), before);
    // Columns 60 to 68 lay under the prompt and the rest beside it; all must have the memory
    // window's colours again. The mask keeps the one byte that attr returns.
    for (int x = 60; x < 79; ++x) EXPECT_EQ(terminal.attr(x, 11), colourStyles[WindowRole::Memory] & 0xFF) << x;
}

// F2 is a command of its own in the main loop, but in the prompt it is used up as the key that
// closes it.
TEST_F(CommandLoopTest, OtherNamedKeysCloseTheLoadPromptToo) {
    terminal.pushKey(key::F2);
    EXPECT_EQ(executeCommand(*session, 'L'), CommandFinish::Refresh);
    EXPECT_EQ(session->console.activeWindow(), session->windows.messages);
    EXPECT_EQ(terminal.keysLeft(), 0u);
}

TEST_F(CommandLoopTest, LoadOfAMissingFileReportsAndGoesOn) {
    terminal.pushKey(key::PgUp);
    terminal.pushKeys("missing.hex");
    terminal.pushKey(key::Enter);
    EXPECT_EQ(executeCommand(*session, 'L'), CommandFinish::Refresh);
    EXPECT_EQ(row(21).substr(1, 29), "missing.hex: Unable to access");
    EXPECT_EQ(session->console.activeWindow(), session->windows.messages);
    // A failed load leaves the pc where it was.
    EXPECT_EQ(session->machine->cpu.pc, 0x0000);
}

TEST_F(CommandLoopTest, LoadOfAFileFollowsThePc) {
    // One record with three bytes, 02 00 00, for address 0300, then the end record. The checksum
    // F8 brings the sum of the record's bytes to 0 modulo 256.
    const std::string file = writeFile("at300.hex", ":03030000020000F8\n:00000001FF\n");
    terminal.pushKey(key::PgUp);
    terminal.pushKeys(file);
    terminal.pushKey(key::Enter);
    EXPECT_EQ(executeCommand(*session, 'L'), CommandFinish::Refresh);
    EXPECT_EQ(session->currentFileName, file);
    // The file names no start address, so the pc goes to where its data begins, and the code
    // window goes with it.
    EXPECT_EQ(session->machine->cpu.pc, 0x0300);
    EXPECT_EQ(positions().codeWindowStart, 0x0300);
    EXPECT_EQ((*session->machine->program)[0x0300], 0x02);
    // The bytes go to program memory only; external memory at the same address stays 0.
    EXPECT_EQ((*session->machine->external)[0x0300], 0x00);
    EXPECT_NE(row(21).find("3 bytes loaded"), std::string::npos) << row(21);
}

TEST_F(CommandLoopTest, F1InTheLoadPromptShowsStringInput) {
    terminal.pushKey(key::F1);
    freezeWhenKeysRunOut([&] { executeCommand(*session, 'L'); });
    EXPECT_EQ(shownAt(8, 5, 14), " String input ");
    EXPECT_EQ(shownAt(9, 6, 23), "Left - Move cursor left");
    EXPECT_EQ(shownAt(9, 17, 47), "Text - First character typed replaces the name;");
}

TEST_F(CommandLoopTest, AfterTheStringInputPageTheFieldKeepsItsEdits) {
    terminal.pushKey(key::PgUp);
    terminal.pushKeys("AB");
    terminal.pushKey(key::F1);
    // Esc closes only the innermost level, the help page; a second one would be needed to leave
    // the prompt.
    terminal.pushKey(key::Esc);  // leaves the page, back in the field
    freezeWhenKeysRunOut([&] { executeCommand(*session, 'L'); });
    EXPECT_EQ(shownAt(11, 11, 14), "Load file? AB ");
    // The prompt is still open, yet the session already has the new name.
    EXPECT_EQ(session->currentFileName, "AB");
}

}  // namespace
}  // namespace tarno

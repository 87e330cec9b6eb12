/*
 * Drives the memory editors and the change-register command with scripted keys, then checks the
 * machine's bytes, the cursor and the cells on the screen. Keys are queued on the terminal before
 * the editor or command is called, because the call itself consumes them. A script either ends in
 * a key that closes the popup, or the run is frozen when the keys run out, so that the open popup
 * can be read. Cursor and entry mode live in the session's view for each memory space, so a test
 * can set them before a call and read them after it.
 */
#include "shell/editor_commands.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "session_fixture.h"
#include "shell/command_loop.h"
#include "views/memory_editor.h"

namespace tarno::test {
namespace {

class EditorTest : public SessionTest {
protected:
    void SetUp() override { start(); }
    Machine& machine() { return *session->machine; }
    // Returned by reference: a test presets the cursor or mode through it, and sees what the
    // editor left there.
    MemoryEditorView& editor(MemorySpace space) { return session->editors[space]; }
    // Opens the editor directly, without the command loop, so no window redraw follows it. The
    // tarno:: qualifier is needed because the plain name would find this member instead of the
    // free function.
    void editMemory(MemorySpace space) {
        ViewContext view = session->view();
        tarno::editMemory(view, space, editor(space));
    }
    void pushAll(const std::vector<KeyCode>& keys) {
        for (KeyCode k : keys) terminal.pushKey(k);
    }
};

// One key script for an editor: the view it starts from, the keys, and the view and memory it must
// leave. A case that lists no written bytes also claims that nothing was stored.
struct EditorKeyCase {
    const char* name;
    MemorySpace space;
    uint16_t cursor;
    bool asciiMode;
    std::vector<KeyCode> keys;  // Esc follows them
    uint16_t cursorAfter;
    std::map<uint16_t, uint8_t> written;  // every other byte of the space stays 00
    bool asciiModeAfter;
    friend void PrintTo(const EditorKeyCase& c, std::ostream* os) { *os << c.name; }
};

class EditorKeys : public EditorTest, public ::testing::WithParamInterface<EditorKeyCase> {};

// Presets the view, runs the script to its Esc, then compares the whole memory space and not just
// the bytes typed, so a store at a wrong address is caught as well.
TEST_P(EditorKeys, MoveTheCursorAndStoreWhatIsTyped) {
    const EditorKeyCase& c = GetParam();
    MemoryEditorView& view = editor(c.space);
    view.cursor = c.cursor;
    view.asciiMode = c.asciiMode;
    pushAll(c.keys);
    terminal.pushKey(key::Esc);
    editMemory(c.space);
    EXPECT_EQ(terminal.keysLeft(), 0u) << "the editor ended before Esc";
    EXPECT_EQ(view.cursor, c.cursorAfter) << std::hex << view.cursor;
    EXPECT_EQ(view.asciiMode, c.asciiModeAfter);
    const uint32_t size = c.space == MemorySpace::Internal ? 0x100 : 0x10000;
    // The counter is 32 bits wide because a 16-bit one would wrap from FFFF to 0000 and never
    // reach the limit of 0x10000.
    for (uint32_t a = 0; a < size; ++a) {
        const auto address = static_cast<uint16_t>(a);
        const auto found = c.written.find(address);
        const uint8_t expected = found == c.written.end() ? 0x00 : found->second;
        // ASSERT rather than EXPECT: the first wrong byte ends the test, where a shifted or
        // repeated store could otherwise report thousands of addresses.
        ASSERT_EQ(readMemoryByte(machine(), c.space, address), expected) << "address " << std::hex << a;
    }
}

constexpr auto Internal = MemorySpace::Internal;
constexpr auto Data = MemorySpace::Data;
constexpr auto Program = MemorySpace::Program;

// Moves are plain sums cut to the space's size: End at FF in Internal gives FF + 10 = 10F, folded
// to 0F, and a page of 100 folds back onto the same address. In Data, 1234 + 100 + 100 - 100 gives
// 1334. In SecondKeyIsNeverACommand the Esc after 4 is taken as a bad second digit, so the cursor
// moves on to 31, F3 then switches to ASCII, and only the Esc added by the test closes the editor.
INSTANTIATE_TEST_SUITE_P(
    MemoryEditor, EditorKeys,
    ::testing::Values(
        // The Internal editor folds every move into its single page.
        EditorKeyCase{"InternalLeftAt00GoesToFF", Internal, 0x00, false, {key::Left}, 0xFF, {}, false},
        EditorKeyCase{"InternalRightAtFFGoesTo00", Internal, 0xFF, false, {key::Right}, 0x00, {}, false},
        EditorKeyCase{"InternalUpAt05GoesToF5", Internal, 0x05, false, {key::Up}, 0xF5, {}, false},
        EditorKeyCase{"InternalDownAtF5GoesTo05", Internal, 0xF5, false, {key::Down}, 0x05, {}, false},
        EditorKeyCase{"InternalPagesStayPut", Internal, 0x42, false, {key::PgUp, key::PgDn, key::PgDn}, 0x42, {}, false},
        EditorKeyCase{"InternalHomeAt00GoesToF0", Internal, 0x00, false, {key::Home}, 0xF0, {}, false},
        EditorKeyCase{"InternalEndAtFFGoesTo0F", Internal, 0xFF, false, {key::End}, 0x0F, {}, false},
        EditorKeyCase{"InternalCtrlPgDnGoesToFF", Internal, 0x10, false, {key::CtrlPgDn}, 0xFF, {}, false},
        EditorKeyCase{"InternalAddressIsFolded", Internal, 0x00, false, {key::F2, '1', '2', '3', '4', key::Enter}, 0x34, {}, false},
        // Home and End inside a row and at its edges.
        EditorKeyCase{"HomeGoesToTheRowStart", Data, 0x1235, false, {key::Home}, 0x1230, {}, false},
        EditorKeyCase{"HomeAtTheRowStartGoesToThePreviousRow", Data, 0x1230, false, {key::Home}, 0x1220, {}, false},
        EditorKeyCase{"EndGoesToTheRowEnd", Data, 0x1235, false, {key::End}, 0x123F, {}, false},
        EditorKeyCase{"EndAtTheRowEndGoesToTheNextRow", Data, 0x123F, false, {key::End}, 0x124F, {}, false},
        EditorKeyCase{"HomeAt0000WrapsToFFF0", Data, 0x0000, false, {key::Home}, 0xFFF0, {}, false},
        EditorKeyCase{"PagesKeepThePlaceInThePage", Data, 0x1234, false, {key::PgDn, key::PgDn, key::PgUp}, 0x1334, {}, false},
        EditorKeyCase{"ProgramEndOfMemoryThenRightWraps", Program, 0x0100, false, {key::CtrlPgDn, key::Right}, 0x0000, {}, false},
        EditorKeyCase{"ProgramCtrlPgUpGoesToStart", Program, 0x8765, false, {key::CtrlPgUp}, 0x0000, {}, false},
        EditorKeyCase{"EditAddressEscKeepsTheCursor", Data, 0x0500, false, {key::F2, '7', key::Esc}, 0x0500, {}, false},
        // Hexadecimal entry.
        EditorKeyCase{"TwoDigitsStoreAByte", Internal, 0x30, false, {'4', '1'}, 0x31, {{0x30, 0x41}}, false},
        EditorKeyCase{"LowerCaseDigitsCount", Data, 0x2000, false, {'a', 'f', 'C', '0'}, 0x2002, {{0x2000, 0xAF}, {0x2001, 0xC0}}, false},
        EditorKeyCase{"BadSecondDigitStoresNothingButMovesOn", Internal, 0x30, false, {'4', 'x'}, 0x31, {}, false},
        EditorKeyCase{"BadFirstDigitDoesNothing", Internal, 0x30, false, {'x', 'G', ' '}, 0x30, {}, false},
        EditorKeyCase{"SecondKeyIsNeverACommand", Internal, 0x30, false, {'4', key::Esc, key::F3}, 0x31, {}, true},
        EditorKeyCase{"EntryAtTheLastByteWraps", Program, 0xFFFF, false, {'1', '2', '3', '4'}, 0x0001, {{0xFFFF, 0x12}, {0x0000, 0x34}}, false},
        // ASCII entry.
        EditorKeyCase{"AsciiStoresTheCaseTyped", Data, 0x0010, true, {'a', 'B'}, 0x0012, {{0x0010, 0x61}, {0x0011, 0x42}}, true},
        EditorKeyCase{"AsciiEnterStores0A", Data, 0x0010, true, {key::Enter}, 0x0011, {{0x0010, 0x0A}}, true},
        EditorKeyCase{"AsciiArrowsStillMove", Data, 0x0010, true, {key::Right, key::Down, 'z'}, 0x0022, {{0x0021, 'z'}}, true},
        EditorKeyCase{"AsciiIgnoresOtherNamedKeys", Data, 0x0010, true, {key::F4, key::Ins, key::F10}, 0x0010, {}, true},
        EditorKeyCase{"F3TogglesTheMode", Internal, 0x00, false, {key::F3, '1', key::F3, '2', '3'}, 0x02, {{0x00, '1'}, {0x01, 0x23}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Leaves each of the three editors at a different place, then opens Data once more. A cursor or
// mode shared between the spaces would show up as a wrong value in one of the others.
TEST_F(EditorTest, EachSpaceKeepsItsViewBetweenUses) {
    pushAll({key::F2, '1', '2', '3', '4', key::Enter, key::F3, key::Esc});
    // Data edits ask for the code window too, as Program edits do, since with overlapped memories
    // a data byte is also a code byte. The Internal editor below asks for a refresh only.
    EXPECT_EQ(executeCommand(*session, 'D'), CommandFinish::Code | CommandFinish::Refresh);
    pushAll({key::Down, key::Esc});
    EXPECT_EQ(executeCommand(*session, 'i'), CommandFinish::Refresh);
    pushAll({key::End, key::Esc});
    EXPECT_EQ(executeCommand(*session, 'p'), CommandFinish::Code | CommandFinish::Refresh);

    // The Data editor opens again on page 1200, on 1234, in ASCII mode.
    freezeWhenKeysRunOut([&] { runCommand(*session, 'D'); });
    EXPECT_EQ(shownAt(4, 5, 6), "1200  ");
    // In ASCII mode the cursor stands in the text part, 55 columns into the row: 6 for the
    // address, 47 for sixteen byte pairs with their gaps, 2 blanks. Address 1234 is place 4 of the
    // page's row 3, hence the last terms here and below.
    EXPECT_EQ(terminal.shown().cursorX, 4 + 55 + 4);
    EXPECT_EQ(terminal.shown().cursorY, 5 + 3);
    EXPECT_EQ(editor(Internal).cursor, 0x10);
    EXPECT_EQ(editor(Program).cursor, 0x0F);
    EXPECT_FALSE(editor(Internal).asciiMode);
}

TEST_F(EditorTest, PopupWithTitleAndOnePageOfRows) {
    // Every byte holds its own address, so a row drawn from the wrong place shows at once.
    for (int i = 0; i < 256; ++i) machine().iram[i] = static_cast<uint8_t>(i);
    editor(Internal).cursor = 0x30;
    freezeWhenKeysRunOut([&] { editMemory(Internal); });
    EXPECT_EQ(shownAt(3, 4, 1), "+") << "the window's corner";
    // The opposite corner follows from the size: 3 + 73 - 1 = 75 and 4 + 18 - 1 = 21. Inside the
    // frame that leaves 71 columns and 16 rows, starting at column 4, row 5.
    EXPECT_EQ(shownAt(75, 21, 1), "+") << "73 by 18";
    EXPECT_EQ(shownAt(4, 4, 17), " Internal memory ");
    EXPECT_EQ(terminal.attr(5, 4), 0x70);
    EXPECT_EQ(shownAt(4, 5, 71),
              "0000  00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  ................");
    // Row 20 is the third of the page, so it stands at 5 + 2 = 7. Codes 20 to 7E appear as
    // characters; those outside, such as 7F further down, as dots.
    EXPECT_EQ(shownAt(4, 7, 71),
              "0020  20 21 22 23 24 25 26 27 28 29 2A 2B 2C 2D 2E 2F   !\"#$%&'()*+,-./");
    EXPECT_EQ(shownAt(4, 12, 71),
              "0070  70 71 72 73 74 75 76 77 78 79 7A 7B 7C 7D 7E 7F  pqrstuvwxyz{|}~.");
    EXPECT_EQ(shownAt(4, 20, 71),
              "00F0  F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF  ................");
    // Column 10, row 8 is the first digit of byte 30, where the cursor stands: the cell keeps the
    // popup's own attribute and is not highlighted.
    EXPECT_EQ(terminal.attr(10, 8), colourStyles[WindowRole::Popup] & 0xFF);
    EXPECT_EQ(terminal.shown().cursorShape, CursorShape::Line);
    EXPECT_EQ(terminal.shown().cursorX, 4 + 6);
    EXPECT_EQ(terminal.shown().cursorY, 5 + 3);
}

// After one digit the screen shows 70 for byte 31, with the cursor on its second digit: 4 + 6 + 3
// for the byte's column, and one more.
TEST_F(EditorTest, TheFirstDigitIsEchoedUntilTheSecondDecides) {
    editor(Data).cursor = 0x0031;
    terminal.pushKey('7');
    freezeWhenKeysRunOut([&] { editMemory(Data); });
    EXPECT_EQ(shownAt(4, 8, 12), "0030  00 70 ");
    EXPECT_EQ(terminal.shown().cursorX, 4 + 10);

    terminal.pushKey('k');  // the same editor goes on with the second key
    terminal.pushKey(key::Esc);
    terminal.setIdleLimit(10000);
    editMemory(Data);
    // The 7 was only ever on the screen: memory must not change before a valid second digit
    // completes the byte.
    EXPECT_EQ(readMemoryByte(machine(), Data, 0x0031), 0x00);
}

// The echoed 70 must give way to the byte's real value, 00, even though the cursor has already
// left for 0032.
TEST_F(EditorTest, ABadSecondDigitRemovesTheEcho) {
    editor(Data).cursor = 0x0031;
    pushAll({'7', 'k'});
    freezeWhenKeysRunOut([&] { editMemory(Data); });
    EXPECT_EQ(shownAt(4, 8, 12), "0030  00 00 ");
    EXPECT_EQ(terminal.shown().cursorX, 4 + 6 + 3 * 2) << "on the next byte";
}

TEST_F(EditorTest, MovingToAnotherPageRedrawsIt) {
    (*machine().program)[0xFFFF] = 0x5A;
    pushAll({key::CtrlPgDn});
    freezeWhenKeysRunOut([&] { editMemory(Program); });
    // The cursor went to FFFF, so the page drawn is the one from FF00 and the byte is its last:
    // row 5 + 15 = 20, pair 15 at 15 * 3 = 45 columns after the address, character at 55 + 15 =
    // 70.
    EXPECT_EQ(shownAt(4, 5, 6), "FF00  ");
    EXPECT_EQ(shownAt(4, 20, 71).substr(0, 6), "FFF0  ");
    EXPECT_EQ(shownAt(4 + 6 + 45, 20, 2), "5A");
    EXPECT_EQ(shownAt(4 + 70, 20, 1), "Z");
    EXPECT_EQ(terminal.shown().cursorX, 4 + 6 + 45);
    EXPECT_EQ(terminal.shown().cursorY, 20);
}

// The keys run out while the help is still open, so the frozen screen shows it on top of the
// editor.
TEST_F(EditorTest, F1ShowsTheEditorCommandsOverTheEditor) {
    pushAll({key::F1});
    freezeWhenKeysRunOut([&] { editMemory(Internal); });
    EXPECT_EQ(shownAt(8, 4, 17), " Editor commands ");
    EXPECT_EQ(shownAt(9, 17, 25), "Esc      - Terminate EDIT");
    EXPECT_EQ(shownAt(9, 18, 35), "F4       - Who last wrote this byte");
}

TEST_F(EditorTest, EscGivesBackTheScreenAndTheCursor) {
    // The comma operator drops the text row(0) returns; the call is made for its effect on the
    // terminal before the dump. It is repeated before the second dump so that both are taken in
    // the same state.
    const std::string before = (row(0), terminal.dump());
    const CursorShape shape = terminal.shown().cursorShape;
    pushAll({'4', '1', key::Esc});
    editMemory(Internal);
    row(0);
    // Only the memory window would show the change, and it is not redrawn yet.
    EXPECT_EQ(terminal.dump(), before);
    EXPECT_EQ(terminal.shown().cursorShape, shape);
    EXPECT_EQ(session->console.activeWindow(), session->windows.messages);
}

// Goes through runCommand, because the redraw of the code window is what is tested. The bytes 74
// 41 form one two-byte instruction, so the next row must start at 0002.
TEST_F(EditorTest, AfterProgramOrDataEditsTheCodeWindowIsRedrawn) {
    pushAll({'7', '4', '4', '1', key::Esc});
    ASSERT_TRUE(runCommand(*session, 'P'));
    EXPECT_EQ(row(1).substr(1, 28), "0000 74 41      MOV   A,#41 ");
    EXPECT_EQ(row(2).substr(1, 20), "0002 00         NOP ");

    // Starts afresh with overlapped memories. The byte at 0000 is a one-byte NOP again, so the E4
    // stored at 0001 through the Data editor appears on the second row.
    start({"/o"});
    pushAll({key::Right, 'E', '4', key::Esc});
    ASSERT_TRUE(runCommand(*session, 'D'));
    EXPECT_EQ(row(2).substr(1, 23), "0001 E4         CLR   A");
}

// A byte stored through the Data editor must read back from Program at the same address.
TEST_F(EditorTest, WithOverlappedMemoriesDataEditsTheCode) {
    start({"/o"});
    pushAll({'E', '4', key::Esc});
    editMemory(Data);
    EXPECT_EQ(readMemoryByte(machine(), Program, 0x0000), 0xE4);
}

// A line written into the message window while an editor is open lies
// partly beneath it (the editor's last rows cover the message window's
// first three): once the editor closes, each message row reads whole,
// older lines scrolled up included.
struct MessageUnderEditorCase {
    const char* name;
    bool withSymbols;  // the F2 prompt then takes names, and tells of an unknown one
    std::vector<KeyCode> keys;  // in the Internal editor; Esc follows them
    // The line the editor writes into the message window, expected below the four older ones.
    const char* told;
    friend void PrintTo(const MessageUnderEditorCase& c, std::ostream* os) { *os << c.name; }
};

class MessagesUnderAnEditor : public EditorTest, public ::testing::WithParamInterface<MessageUnderEditorCase> {};

// Fills the message window, lets the editor write one more line while it covers part of that
// window, and checks all five rows after it has closed. A row restored from a copy saved before
// the message would come back stale or cut.
TEST_P(MessagesUnderAnEditor, ReadWholeWhenItCloses) {
    const MessageUnderEditorCase& c = GetParam();
    // INC 30 twice: the history has a writer for 30.
    uint16_t at = 0;
    for (uint8_t b : {0x05, 0x30, 0x05, 0x30}) (*machine().program)[at++] = b;
    // Each space steps one instruction, so the INC at 0002 is the latest writer of 30, one
    // instruction back.
    executeCommand(*session, ' ');
    executeCommand(*session, ' ');
    // An empty symbol table is enough: the F2 prompt then accepts names, and zz is certain to be
    // unknown.
    if (c.withSymbols) session->symbols.emplace();
    // A full message window, each line a column short of the interior (a full one wraps).
    const std::vector<std::string> before{std::string(77, 'a'), std::string(77, 'b'), std::string(77, 'c'),
                                          std::string(77, 'd')};
    // The line break comes first, so the cursor stays at the end of the last line and no blank row
    // is left under it.
    for (const std::string& line : before) session->console.putString("\n" + line, session->windows.messages);
    pushAll(c.keys);
    terminal.pushKey(key::Esc);
    executeCommand(*session, 'I');
    EXPECT_EQ(terminal.keysLeft(), 0u);
    const auto message = [&](int i) {
        const std::string text = row(19 + i).substr(1, 78);
        // Cuts the trailing blanks. On a blank row the search returns npos, and adding 1 wraps it
        // to 0, which gives an empty string.
        return text.substr(0, text.find_last_not_of(' ') + 1);
    };
    for (int i = 0; i < 4; ++i) EXPECT_EQ(message(i), before[static_cast<std::size_t>(i)]) << "message row " << i;
    EXPECT_EQ(message(4), c.told);
}

INSTANTIATE_TEST_SUITE_P(
    Editor, MessagesUnderAnEditor,
    ::testing::Values(MessageUnderEditorCase{"WhoWrote", false, {key::F2, '3', '0', key::Enter, key::F4},
                                             "0002 wrote 0030, 1 instruction ago"},
                      MessageUnderEditorCase{"UnknownName", true, {key::F2, 'z', 'z', key::Enter}, "No symbol zz"}),
    [](const auto& info) { return std::string(info.param.name); });

// One script for the change-register command. The status word is set before the command runs
// because its bank bits decide which internal byte a digit key means.
struct ChangeCase {
    const char* name;
    uint8_t psw;
    std::vector<KeyCode> keys;
    const char* after;  // the register that changed, as REG=value; empty when nothing changes
    friend void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }
};

class ChangeRegisterKeys : public EditorTest, public ::testing::WithParamInterface<ChangeCase> {};

// Puts the processor's registers and the 32 bytes of the four banks into one string, so a single
// comparison also shows a register changed by mistake. Internal memory from 20 up is not covered.
std::string registers(const Machine& m) {
    const CpuState& c = m.cpu;
    std::string text = format("A=%02x B=%02x DPTR=%04x SP=%02x PSW=%02x PC=%04x", c.a, c.b, c.dptr, c.sp, c.psw, c.pc);
    for (unsigned i = 0; i < 0x20; ++i) text += format(" %02x", m.iram[i]);
    return text;
}

TEST_P(ChangeRegisterKeys, SetOneRegisterOrNothing) {
    const ChangeCase& c = GetParam();
    machine().cpu.psw = c.psw;
    // Gives each bank register a value of its own, 80 to 9F, so that a write to the wrong bank
    // cannot pass unnoticed.
    for (unsigned i = 0; i < 0x20; ++i) machine().iram[i] = static_cast<uint8_t>(0x80 + i);
    // The expected state starts as a copy of the processor and internal memory before the command,
    // and then gets the one change the case names. Nothing else is copied, as registers() reads
    // only these two.
    Machine expected;
    expected.cpu = machine().cpu;
    expected.iram = machine().iram;
    const std::string after = c.after;
    if (!after.empty()) {
        // Splits at the equals sign: "13=55" gives the name 13 and the value 55 hex. A name that
        // matches no register below is read as a hexadecimal address in internal memory, so a
        // misspelt one throws or changes a wrong byte.
        const std::string name = after.substr(0, after.find('='));
        const auto value = static_cast<uint16_t>(std::stoul(after.substr(after.find('=') + 1), nullptr, 16));
        CpuState& e = expected.cpu;
        if (name == "A") e.a = static_cast<uint8_t>(value);
        else if (name == "B") e.b = static_cast<uint8_t>(value);
        else if (name == "DPTR") e.dptr = value;
        else if (name == "SP") e.sp = static_cast<uint8_t>(value);
        else if (name == "PSW") e.psw = static_cast<uint8_t>(value);
        else if (name == "PC") e.pc = value;
        else expected.iram[std::stoul(name, nullptr, 16)] = static_cast<uint8_t>(value);
    }
    pushAll(c.keys);
    EXPECT_EQ(executeCommand(*session, 'C'), CommandFinish::Refresh);
    EXPECT_EQ(terminal.keysLeft(), 0u);
    EXPECT_EQ(registers(machine()), registers(expected));
    EXPECT_EQ(session->console.activeWindow(), session->windows.messages);
}

// With PSW 10 the bank is 2, so key 3 means internal 10 + 3 = 13; with PSW 18 it is bank 3, and
// key 7 means 18 + 7 = 1F. Values too wide for a register keep their low byte: 1234 typed for B
// leaves 34.
INSTANTIATE_TEST_SUITE_P(
    ChangeRegister, ChangeRegisterKeys,
    ::testing::Values(
        ChangeCase{"OtherKeysAreIgnored", 0x00, {'x', key::F3, 'a', '3', 'F', key::Enter}, "A=3F"},
        ChangeCase{"WideValuesAreCutToEightBits", 0x00, {'A', '1', 'F', 'F', key::Enter}, "A=FF"},
        ChangeCase{"BTakesTheLowByte", 0x00, {'b', '1', '2', '3', '4', key::Enter}, "B=34"},
        ChangeCase{"DptrTakesSixteenBits", 0x00, {'d', 'B', 'E', 'E', 'F', key::Enter}, "DPTR=BEEF"},
        ChangeCase{"EnterAloneChangesNothing", 0x00, {'D', key::Enter}, ""},
        ChangeCase{"EscAtTheValueChangesNothing", 0x00, {'D', '1', key::Esc}, ""},
        ChangeCase{"EscAtTheChoiceChangesNothing", 0x00, {key::Esc}, ""},
        ChangeCase{"StackPointer", 0x00, {'s', '6', '0', key::Enter}, "SP=60"},
        ChangeCase{"ProgramStatusWord", 0x00, {'W', '1', '8', key::Enter}, "PSW=18"},
        ChangeCase{"RegisterOfBank0", 0x00, {'0', '5', '5', key::Enter}, "00=55"},
        ChangeCase{"RegisterOfBank2", 0x10, {'3', '5', '5', key::Enter}, "13=55"},
        ChangeCase{"R7OfBank3", 0x18, {'7', '1', 'A', 'B', key::Enter}, "1F=AB"},
        ChangeCase{"HelpThenAChoice", 0x00, {key::F1, key::Enter, key::Esc, 'a', '9', key::Enter}, "A=09"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each freeze catches a different prompt: with no keys the one for the register, with d and 1 the
// one for its value.
TEST_F(EditorTest, ChangeRegisterAsksInTwoPrompts) {
    freezeWhenKeysRunOut([&] { executeCommand(*session, 'C'); });
    // The box is centred on 80 columns: (80 - 20) / 2 = 30 here, and (80 - 27) / 2, rounded down,
    // = 26 for the wider prompt.
    EXPECT_EQ(shownAt(30, 10, 1), "+");
    EXPECT_EQ(shownAt(49, 10, 1), "+") << "20 wide";
    EXPECT_EQ(shownAt(31, 11, 17), "Change register? ");

    pushAll({'d', '1'});
    freezeWhenKeysRunOut([&] { executeCommand(*session, 'C'); });
    // "New value for DPTR? " is 20 long: width 27, column 26.
    EXPECT_EQ(shownAt(26, 10, 1), "+");
    EXPECT_EQ(shownAt(27, 11, 21), "New value for DPTR? 1");
}

TEST_F(EditorTest, F1ShowsTheChangeCommands) {
    pushAll({key::F1});
    freezeWhenKeysRunOut([&] { executeCommand(*session, 'C'); });
    EXPECT_EQ(shownAt(8, 7, 17), " Change commands ");
    EXPECT_EQ(shownAt(9, 15, 26), "Esc - Abort change command");
}

// The command itself must move the code window's start to the new PC; no redraw through runCommand
// is involved.
TEST_F(EditorTest, ANewPcIsBroughtIntoView) {
    pushAll({'P', '0', '2', '0', '0', key::Enter});
    executeCommand(*session, 'C');
    EXPECT_EQ(machine().cpu.pc, 0x0200);
    EXPECT_EQ(session->positions.codeWindowStart, 0x0200);
}

}  // namespace
}  // namespace tarno::test

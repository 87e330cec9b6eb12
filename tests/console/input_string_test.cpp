/*
 * Exercises inputString, the one-line field editor, by queuing keys on a scripted terminal and
 * checking the returned key, the edited string and what the terminal shows. The field reads keys
 * until one ends it; if the queue runs dry first, the call throws std::runtime_error, and tests
 * use that to look at a field that is still waiting. Edits go straight into the caller's string,
 * so they can be checked after such a throw too. Insert mode lives in the Console and the preset
 * selection in the InputField, so both outlast a single call. Tables cover the editing keys, the
 * ending keys and the preset; single tests cover display, scrolling and limits.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_fixture.h"

namespace tarno {
namespace {

// The L prompt's window: its interior starts at column 11, row 11.
class InputStringTest : public test::ConsoleTest {
protected:
    // The window spans columns 10 to 69 and rows 10 to 12, which leaves one interior row, 11, and
    // interior columns 11 to 68.
    InputStringTest() { console.openWindow(10, 10, 60, 3, static_cast<WindowStyle>(0xF070)); }

    // The keys must be queued before the call, because inputString does not return until it meets
    // an ending key. A list without one makes the call throw.
    KeyCode edit(std::string& text, uint8_t flags, const std::vector<KeyCode>& keys) {
        for (const KeyCode k : keys) terminal.pushKey(k);
        return inputString(console, 2, 0, text, flags);
    }
    // Takes the field by reference so that a test can read presetSelected afterwards or enter the
    // same field again.
    KeyCode edit(std::string& text, InputField& field, const std::vector<KeyCode>& keys) {
        for (const KeyCode k : keys) terminal.pushKey(k);
        return inputString(console, 2, 0, text, field);
    }

    // The field as last shown on the terminal (interior column 2 = screen column 13).
    std::string shownField(int width) const { return terminal.text(11).substr(13, static_cast<std::size_t>(width)); }
    // Relative to screen column 13, so it fits only fields at interior column 2. The LongField
    // tests start elsewhere and compare raw screen columns.
    int shownCursor() const { return terminal.shown().cursorX - 13; }
};

struct EditCase {
    const char* name;
    std::string start;
    // The width in characters, with 0x80 added for a field that accepts digits only: 0x80 | 5 is a
    // digit field of five.
    uint8_t flags;
    // The mode at the start; an Ins among the keys toggles it from there.
    bool insert;
    std::vector<KeyCode> keys;  // Enter follows
    std::string expected;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class EditKeys : public InputStringTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditKeys, EditTheText) {
    const EditCase& c = GetParam();
    console.insertMode = c.insert;
    std::string text = c.start;
    // The parameter is const and shared, so Enter is added to a copy.
    std::vector<KeyCode> keys = c.keys;
    keys.push_back(key::Enter);
    EXPECT_EQ(edit(text, c.flags, keys), key::Enter);
    EXPECT_EQ(text, c.expected);
}

using K = std::vector<KeyCode>;

// The cursor never passes the last position of the field: with width 3, the keys a to e put a and
// b in place, then c, d and e overwrite each other at index 2, giving abe. Inserting into a full
// field pushes the last character out, so x before ABCDE gives xABCD. Literals such as "\xbc" "f"
// are split because a hex escape takes in every hex digit that follows it.
INSTANTIATE_TEST_SUITE_P(
    InputString, EditKeys,
    ::testing::Values(
        EditCase{"OverwriteFromTheStart", ".HEX", 10, false, K{'a', 'b'}, "abEX"},
        EditCase{"OverwritePastTheEndAppends", "ab", 10, false, K{key::End, 'c', 'd'}, "abcd"},
        EditCase{"InsertAtTheStart", ".HEX", 10, true, K{'P'}, "P.HEX"},
        EditCase{"InsertDropsTheLastCharacterWhenFull", "ABCDE", 5, true, K{'x'}, "xABCD"},
        EditCase{"InsertAtTheLastPositionReplacesIt", "ABCDE", 5, true, K{key::End, 'x'}, "ABCDx"},
        EditCase{"TypingStopsAtTheLastPosition", "", 3, false, K{'a', 'b', 'c', 'd', 'e'}, "abe"},
        EditCase{"LeftThenOverwrite", "abc", 10, false, K{key::End, key::Left, 'X'}, "abX"},
        EditCase{"LeftStopsAtZero", "abc", 10, false, K{key::Left, key::Left, 'X'}, "Xbc"},
        EditCase{"RightMovesOverText", "abc", 10, false, K{key::Right, 'X'}, "aXc"},
        EditCase{"RightStopsAfterTheText", "ab", 10, false, K{key::Right, key::Right, key::Right, key::Right, 'X'}, "abX"},
        EditCase{"BackspaceDeletesBeforeTheCursor", "abcd", 10, false, K{key::Right, key::Right, key::Backspace}, "acd"},
        EditCase{"BackspaceAtTheStartDoesNothing", "abcd", 10, false, K{key::Backspace}, "abcd"},
        EditCase{"DelDeletesUnderTheCursor", "abcd", 10, false, K{key::Right, key::Del}, "acd"},
        EditCase{"DelAfterTheTextDoesNothing", "ab", 10, false, K{key::End, key::Del}, "ab"},
        EditCase{"HomeGoesToTheStart", "abc", 10, false, K{key::End, key::Home, 'X'}, "Xbc"},
        EditCase{"EndGoesAfterTheText", "abc", 10, false, K{key::End, 'X'}, "abcX"},
        EditCase{"EndStopsAtTheLastPosition", "abcde", 5, false, K{key::End, 'X'}, "abcdX"},
        EditCase{"PgUpClearsTheField", "abcdef", 10, false, K{key::Right, key::Right, key::PgUp, 'X'}, "X"},
        EditCase{"PgDnClearsFromTheCursor", "abcdef", 10, false, K{key::Right, key::Right, key::PgDn}, "ab"},
        EditCase{"InsToggles", "abc", 10, false, K{key::Ins, 'X', key::Ins, 'Y'}, "XYbc"},
        EditCase{"DigitsOnlyRefusesOthers", "", 0x80 | 5, false, K{'1', 'a', '2', ' ', '3'}, "123"},
        EditCase{"ControlCharactersAreIgnored", "ab", 10, false, K{0x01, 0x09, 0x7F, 'X'}, "Xb"},
        EditCase{"LongTextIsCutToTheField", "abcdefgh", 4, false, K{}, "abcd"},
        // UTF-8 text: a CP437 key goes in as its UTF-8 bytes, and editing
        // works on whole characters, leaving the bytes of the others as they were.
        EditCase{"Cp437KeysGoInAsUtf8", "", 10, false, K{'p', 'r', 0x81, 'f'}, "pr\xc3\xbc" "f"},
        EditCase{"BoxAndGreekKeysToo", "", 10, false, K{0xE3, 0xC9}, "\xcf\x80\xe2\x95\x94"},
        EditCase{"BackspaceTakesAWholeCharacter", "a\xc3\xbc" "b", 10, false, K{key::End, key::Left, key::Backspace}, "ab"},
        EditCase{"OverwriteAWholeCharacter", "\xe2\x82\xac" "1", 10, false, K{'E'}, "E1"},
        EditCase{"InsertBeforeAWideCharacter", "\xc3\x9f", 10, true, K{'s'}, "s\xc3\x9f"},
        EditCase{"BytesThatAreNotUtf8StayExactly", "a\xe9" "b\xff", 10, false, K{key::End, 'c'}, "a\xe9" "b\xff" "c"},
        EditCase{"DelTakesOneBadByte", "a\xe9\xe9" "b", 10, false, K{key::Right, key::Del}, "a\xe9" "b"},
        EditCase{"TheWidthCountsCharacters", "\xc3\xbc\xc3\xbc\xc3\xbc", 4, false, K{key::End, 'x', 'y'}, "\xc3\xbc\xc3\xbc\xc3\xbc" "y"},
        EditCase{"LongUtf8TextIsCutAtACharacter", "\xc3\xa9\xc3\xa9\xc3\xa9", 2, false, K{}, "\xc3\xa9\xc3\xa9"},
        EditCase{"DigitsOnlyRefusesCp437Keys", "", 0x80 | 5, false, K{'1', 0x81, '2'}, "12"}),
    [](const auto& info) { return std::string(info.param.name); });

struct EndCase {
    const char* name;
    KeyCode key;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class EndingKeys : public InputStringTest, public ::testing::WithParamInterface<EndCase> {};

// An ending key is handed back to the caller as it is, and Esc is no exception to keeping the
// edits: undoing them is left to the caller.
TEST_P(EndingKeys, EndInputAndAreReturnedWithTheEditsKept) {
    std::string text = "name";
    // Insert mode is off at the start, so N overwrites the n.
    EXPECT_EQ(edit(text, 49, {'N', GetParam().key}), GetParam().key);
    EXPECT_EQ(text, "Name");
}

INSTANTIATE_TEST_SUITE_P(InputString, EndingKeys,
                         ::testing::Values(EndCase{"Enter", key::Enter}, EndCase{"Esc", key::Esc},
                                           EndCase{"F1", key::F1}, EndCase{"Up", key::Up},
                                           EndCase{"Down", key::Down}, EndCase{"CtrlPgUp", key::CtrlPgUp},
                                           EndCase{"KeypadPlus", key::KeypadPlus}, EndCase{"F10", key::F10}),
                         [](const auto& info) { return std::string(info.param.name); });

// The three calls share one console. The first ends in overwrite mode with a line cursor, the
// second toggles the mode and leaves at once, and the third must still insert, turning abc into
// Zabc.
TEST_F(InputStringTest, InsertModePersistsBetweenFieldsAndSetsTheCursorShape) {
    EXPECT_FALSE(console.insertMode);
    std::string text = "abc";
    edit(text, 10, {key::Esc});
    EXPECT_EQ(terminal.shown().cursorShape, CursorShape::Line);
    edit(text, 10, {key::Ins, key::Esc});
    EXPECT_TRUE(console.insertMode);
    EXPECT_EQ(terminal.shown().cursorShape, CursorShape::Block);
    edit(text, 10, {'Z', key::Enter});
    EXPECT_EQ(text, "Zabc");
    EXPECT_EQ(terminal.shown().cursorShape, CursorShape::Block);
}

TEST_F(InputStringTest, FieldShowsTheTextPaddedAndTheCursorFollows) {
    std::string text = ".HEX";
    terminal.pushKey(key::Right);
    terminal.pushKey(key::Right);
    // Two Rights and no ending key: the throw leaves the waiting field on the terminal.
    EXPECT_THROW(inputString(console, 2, 0, text, 8), std::runtime_error);
    // The ninth character is read from the same row, column 21, so the comparison pins down the
    // eight field cells 13 to 20: four of text and four blanks.
    EXPECT_EQ(shownField(9), ".HEX    " + std::string(1, terminal.text(11)[21]));
    EXPECT_EQ(shownCursor(), 2);
    EXPECT_EQ(terminal.shown().cursorY, 11);
    // Equals the low byte of the window style 0xF070.
    EXPECT_EQ(terminal.attr(13, 11), 0x70);
}

// The string has 10 bytes but 7 characters, as the u-umlaut takes two bytes and the euro sign
// three. Each character fills one cell; the euro sign, which has no CP437 code, and the stray byte
// E9 each show as a question mark.
TEST_F(InputStringTest, Utf8TextShowsItsCp437CodesAndQuestionMarksWhereThereAreNone) {
    std::string text = "pr\xc3\xbc" "f\xe2\x82\xac\xe9" "x";  // prüf€, a Latin-1 é, x
    terminal.pushKey(key::End);
    EXPECT_THROW(inputString(console, 2, 0, text, 10), std::runtime_error);
    const std::string shown{static_cast<char>(terminal.ch(13, 11)), static_cast<char>(terminal.ch(14, 11)),
                            static_cast<char>(terminal.ch(15, 11)), static_cast<char>(terminal.ch(16, 11)),
                            static_cast<char>(terminal.ch(17, 11)), static_cast<char>(terminal.ch(18, 11)),
                            static_cast<char>(terminal.ch(19, 11))};
    EXPECT_EQ(shown, "pr\x81" "f??x");
    // The cursor counts characters, not bytes.
    EXPECT_EQ(shownCursor(), 7);
}

// No key is queued, so this is the field as first drawn: the cursor stands on the text's first
// character, not after its end.
TEST_F(InputStringTest, CursorStartsOnTheFirstCharacter) {
    std::string text = "abc";
    EXPECT_THROW(inputString(console, 2, 0, text, 8), std::runtime_error);
    EXPECT_EQ(shownCursor(), 0);
}

// The L prompt: a field at inner column 11 has 47 cells before the right
// border (screen column 69), whatever the length of its text.
class LongField : public InputStringTest {
protected:
    LongField() {
        // The window's right border is column 69, so column 70 lies outside it. The marker there
        // and the saved border cell reveal a field that draws too far.
        console.screen().at(70, 11) = Cell{'#', 0x1F};  // the window beside the prompt
        border = console.screen().at(69, 11);
    }

    // Keys, then the screen as it stands while the field still waits.
    void editWaiting(std::string& text, std::size_t length, const std::vector<KeyCode>& keys) {
        for (const KeyCode k : keys) terminal.pushKey(k);
        // A new field for each call, so no preset selection carries over.
        InputField field{length};
        EXPECT_THROW(inputString(console, 11, 0, text, field), std::runtime_error);
    }
    // Call it after editWaiting. The cursor is checked as well as the cells, since it too must
    // stay at or left of column 68, the last interior one.
    void expectNothingOutside() {
        EXPECT_EQ(console.screen().at(69, 11), border);
        EXPECT_EQ(console.screen().at(70, 11), (Cell{'#', 0x1F}));
        EXPECT_LE(terminal.shown().cursorX, 68);
    }
    // The 47 cells run from screen column 22, which is interior column 11, to column 68.
    std::string cells() const { return terminal.text(11).substr(22, 47); }

    Cell border;
};

TEST_F(LongField, FortyNineCharactersStayInsideTheBorder) {
    std::string text(48, 'n');
    text += 'Z';
    // The text fills its 49 positions, so End stops on the last one, index 48. The view then shows
    // indices 2 to 48: 46 times n, then Z.
    editWaiting(text, 49, {key::End});
    expectNothingOutside();
    // The end is scrolled into view with the cursor on the last character.
    EXPECT_EQ(cells(), std::string(46, 'n') + "Z");
    EXPECT_EQ(terminal.shown().cursorX, 68);
}

// After 120 characters the cursor stands behind the text at index 120. The view starts at 120 - 46
// = 74 and shows the last 46 characters plus one blank cell under the cursor.
TEST_F(LongField, TypingPastTheBoxScrollsTheTextAndKeepsEveryCharacter) {
    std::string text;
    std::string typed;
    for (int i = 0; i < 120; ++i) typed += static_cast<char>('a' + i % 26);
    std::vector<KeyCode> keys(typed.begin(), typed.end());
    editWaiting(text, 4095, keys);
    EXPECT_EQ(text, typed);
    expectNothingOutside();
    EXPECT_EQ(cells(), typed.substr(120 - 46) + " ");
    EXPECT_EQ(terminal.shown().cursorX, 68);
}

TEST_F(LongField, HomeScrollsBackAndTheCursorKeysMoveTheViewOnlyAsFarAsNeeded) {
    std::string text;
    for (int i = 0; i < 100; ++i) text += static_cast<char>('0' + i % 10);
    // End scrolls the view right first, so Home has something to undo; two Rights then move the
    // cursor without moving the view.
    editWaiting(text, 4095, {key::End, key::Home, key::Right, key::Right});
    EXPECT_EQ(cells(), text.substr(0, 47));
    EXPECT_EQ(terminal.shown().cursorX, 22 + 2);
    std::string again = text;
    // Sixty Rights put the cursor at index 60. The view moves just enough to hold it in the last
    // cell, so it starts at 60 - 46 = 14, and Del removes the character at 60.
    std::vector<KeyCode> keys(60, key::Right);
    keys.push_back(key::Del);
    editWaiting(again, 4095, keys);
    EXPECT_EQ(again, text.substr(0, 60) + text.substr(61));
    EXPECT_EQ(cells(), again.substr(14, 47));
    expectNothingOutside();
}

// The limit is checked before a character goes in, and one that does not fit is refused whole, so
// the text never ends in half a UTF-8 sequence. A refused key does not end the field.
TEST_F(LongField, TheByteLimitRefusesACharacterThatWouldPassIt) {
    std::string text = "abcd";
    for (const KeyCode k : {key::End, KeyCode{0x81}, KeyCode{'e'}, KeyCode{0x81}, KeyCode{key::Enter}}) terminal.pushKey(k);
    // The first number counts characters, the second bytes. Only the second matters here: abcd
    // plus a two-byte character makes exactly 6.
    InputField field{4095, 6};
    EXPECT_EQ(inputString(console, 11, 0, text, field), key::Enter);
    EXPECT_EQ(text, "abcd\xc3\xbc") << "the second u-umlaut would take it to 8 bytes, the e to 7";
}

// One run of keys into a field whose preset is still selected.
struct PresetCase {
    const char* name;
    bool insert;
    std::vector<KeyCode> keys;  // Enter follows
    std::string expected;
};

void PrintTo(const PresetCase& c, std::ostream* os) { *os << c.name; }

class SelectedPreset : public InputStringTest, public ::testing::WithParamInterface<PresetCase> {};

// The name L remembers stands selected: typing a shorter one must not leave
// the old one's tail behind, while an editing key keeps it to be changed.
TEST_P(SelectedPreset, TheFirstPrintableKeyReplacesItAndEditingKeysKeepIt) {
    const PresetCase& c = GetParam();
    console.insertMode = c.insert;
    std::string text = "examples/count.hex";
    std::vector<KeyCode> keys = c.keys;
    keys.push_back(key::Enter);
    for (const KeyCode k : keys) terminal.pushKey(k);
    InputField field{60};
    // Must be set before the call; a field without it keeps its text and overwrites from the
    // start.
    field.presetSelected = true;
    EXPECT_EQ(inputString(console, 2, 0, text, field), key::Enter);
    EXPECT_EQ(text, c.expected);
    // The first key that edits, moves or types clears the flag in the caller's field.
    EXPECT_FALSE(field.presetSelected);
}

// The deciding key also does its usual work. Del removes the first e, and X then overwrites the x
// that follows, giving Xamples/count.hex. Left and Backspace have nothing to do at the start, yet
// they still drop the selection, so the next character no longer replaces the name. In the last
// case a replaces the name, b follows it, and after Home c overwrites a, giving cb.
INSTANTIATE_TEST_SUITE_P(
    InputString, SelectedPreset,
    ::testing::Values(
        PresetCase{"TypingReplacesTheWholeName", false, K{'e', 'x', '.', 'h', 'e', 'x'}, "ex.hex"},
        PresetCase{"InInsertModeToo", true, K{'a'}, "a"},
        PresetCase{"ACp437KeyToo", false, K{0x81}, "\xc3\xbc"},
        PresetCase{"EndKeepsItToAppend", false, K{key::End, 'x'}, "examples/count.hexx"},
        PresetCase{"RightKeepsItToOverwrite", false, K{key::Right, 'X'}, "eXamples/count.hex"},
        PresetCase{"HomeKeepsIt", false, K{key::Home, 'X'}, "Xxamples/count.hex"},
        PresetCase{"LeftKeepsIt", true, K{key::Left, 'X'}, "Xexamples/count.hex"},
        PresetCase{"DelEditsIt", false, K{key::Del, 'X'}, "Xamples/count.hex"},
        PresetCase{"BackspaceKeepsIt", false, K{key::Backspace, 'X'}, "Xxamples/count.hex"},
        PresetCase{"InsKeepsIt", false, K{key::Ins, 'X'}, "Xexamples/count.hex"},
        PresetCase{"PgDnKeepsIt", false, K{key::End, key::Left, key::Left, key::PgDn, 'z'}, "examples/count.hz"},
        PresetCase{"OnlyTheFirstKeyReplaces", false, K{'a', 'b', key::Home, 'c'}, "cb"}),
    [](const auto& info) { return std::string(info.param.name); });

// The seven characters of old.hex cover columns 13 to 19, and only these are swapped from 0x70 to
// 0x07. Waiting alone decides nothing, so the same field is still selected when the second call
// reads Right.
TEST_F(InputStringTest, ASelectedPresetShowsInTheSwappedColoursUntilAKeyDecides) {
    std::string text = "old.hex";
    InputField field{60};
    field.presetSelected = true;
    EXPECT_THROW(inputString(console, 2, 0, text, field), std::runtime_error);
    EXPECT_EQ(terminal.attr(13, 11), 0x07);
    EXPECT_EQ(terminal.attr(19, 11), 0x07);
    EXPECT_EQ(terminal.attr(20, 11), 0x70) << "the free cells keep the field's colours";
    terminal.pushKey(key::Right);
    EXPECT_THROW(inputString(console, 2, 0, text, field), std::runtime_error);
    EXPECT_EQ(terminal.attr(13, 11), 0x70);
}

TEST_F(InputStringTest, AKeyThatEndsTheFieldOrIsRefusedLeavesThePresetSelected) {
    // As after F1 and the help page: the field entered again still replaces the name.
    std::string text = "old.hex";
    InputField field{60};
    field.presetSelected = true;
    // 0x01 is refused and F1 ends the field; neither counts as a decision about the preset.
    EXPECT_EQ(edit(text, field, {0x01, key::F1}), key::F1);
    EXPECT_TRUE(field.presetSelected);
    EXPECT_EQ(edit(text, field, {'n', key::Enter}), key::Enter);
    EXPECT_EQ(text, "n");
}

// The nine characters typed overwrite exactly the nine of examples/ and leave count.hex behind
// them. This is the leftover tail that a selected preset avoids.
TEST_F(InputStringTest, AFieldWithoutAPresetOverwritesFromTheStart) {
    std::string text = "examples/count.hex";
    EXPECT_EQ(edit(text, 60, {'c', 'o', 'u', 'n', 't', '.', 'h', 'e', 'x', key::Enter}), key::Enter);
    EXPECT_EQ(text, "count.hexcount.hex");
}

TEST_F(InputStringTest, AFieldOnARowBelowTheScreenTouchesNothing) {
    // A window hanging over the bottom edge: its second interior row is row 25.
    fillPattern();
    // The window covers rows 23 to 26 and its interior rows are 24 and 25, while the screen ends
    // at row 24.
    console.openWindow(10, 23, 60, 4, static_cast<WindowStyle>(0xF070));
    // Taken after the window is open, so its own drawing does not count as a change.
    const Screen before = console.screen();
    std::string text = "abc";
    terminal.pushKeys("xy");
    terminal.pushKey(key::Esc);
    // The keys still work on a field that cannot be seen: x and y overwrite a and b.
    EXPECT_EQ(inputString(console, 11, 1, text, 49), key::Esc);
    EXPECT_EQ(text, "xyc");
    EXPECT_EQ(console.screen().cells, before.cells);
}

// No key is queued, so reading one would throw; the call has to return Enter without asking. The
// text is left whole rather than cut to the width of zero.
TEST_F(InputStringTest, ZeroWidthFieldEndsAtOnce) {
    std::string text = "abc";
    EXPECT_EQ(inputString(console, 0, 0, text, 0), key::Enter);
    EXPECT_EQ(text, "abc");
}

}  // namespace
}  // namespace tarno

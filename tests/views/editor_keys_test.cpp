// Each editor's key table against its help page, as the command loop's is
// against "Emulator commands": a key on the page that the loop does not
// know, or a key the loop takes that the page leaves out, fails here.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/help_page_keys.h"
#include "view_fixture.h"
#include "views/change_register.h"
#include "views/memory_editor.h"
#include "views/sfr_window.h"
#include "views/traceback_viewer.h"

namespace tarno::test {
namespace {

TEST(EditorKeyTables, TheMemoryEditorBindsTheKeysOfEditorCommands) {
    expectPageListsExactlyTheBoundKeys(HelpPageId::EditorCommands, boundKeys(memoryEditorKeys));
}

TEST(EditorKeyTables, ChangeRegisterBindsTheKeysOfChangeCommands) {
    std::set<KeyCode> bound = boundKeys(changeCommandKeys);
    for (const KeyCode k : boundKeys(registerChoices)) {
        EXPECT_TRUE(bound.insert(k).second) << "key " << k << " names a register and a command";
    }
    expectPageListsExactlyTheBoundKeys(HelpPageId::ChangeCommands, bound);
}

TEST(EditorKeyTables, TheTracebackViewerBindsTheKeysOfTracebackCommands) {
    expectPageListsExactlyTheBoundKeys(HelpPageId::TracebackCommands, boundKeys(tracebackKeys));
}

// The memory editor's and the viewer's moves are the keys the tables bind
// to a move: every other key, bound or not, leaves the cursor where it was.
TEST(EditorKeyTables, OnlyTheBoundMovesMoveTheCursor) {
    const std::set<KeyCode> editorMoves{key::Left, key::Right, key::Up,   key::Down,     key::PgUp,
                                        key::PgDn, key::Home,  key::End,  key::CtrlPgUp, key::CtrlPgDn};
    const std::set<KeyCode> traceMoves{key::Up, key::Down, key::PgUp, key::PgDn, key::Home, key::End};
    for (KeyCode k = key::named(0x80); k != 0x80; ++k) {
        MemoryEditorView view{0x1234, 0xFFFF, false, "Data memory"};
        EXPECT_EQ(moveEditorCursor(view, k), editorMoves.contains(k)) << "key " << k;
        EXPECT_EQ(view.cursor != 0x1234, editorMoves.contains(k)) << "key " << k;
        EXPECT_EQ(moveTracePosition(100, k) != 100, traceMoves.contains(k)) << "key " << k;
    }
}

// The SFR window has no help page: its rows are its page. The letters it
// draws are the letters its table binds, and Space and Esc the other keys.
class SfrWindowKeys : public ViewTest {};

TEST_F(SfrWindowKeys, TheLettersShownAreTheLettersBound) {
    const SfrList list = SfrNameTable::sfrWindowEntries();
    ASSERT_EQ(list.size(), sfrRowsPerColumn) << "one full column shows every letter";
    const WindowHandle window =
        console.openWindow(sfrWindowX, sfrWindowY, sfrWindowWidth(list.size()), sfrWindowHeight, (*styles)[WindowRole::Popup]);
    drawSfrList(console, window, machine, list, 0);
    std::set<KeyCode> shownLetters;
    for (std::size_t row = 0; row < list.size(); ++row) {
        const std::string label = shown(sfrWindowX + 2, sfrWindowY + 1 + static_cast<int>(row), 2);
        ASSERT_EQ(label[1], ':') << "row " << row << ": " << label;
        shownLetters.insert(label[0]);
    }
    std::set<KeyCode> rowLetters, others;
    for (const auto& binding : sfrWindowKeys) {
        (binding.action == SfrAction::ChangeRow ? rowLetters : others).insert(binding.key);
    }
    EXPECT_EQ(shownLetters, rowLetters);
    EXPECT_EQ(others, (std::set<KeyCode>{' ', key::Esc}));
    EXPECT_EQ(boundKeys(sfrWindowKeys).size(), sfrWindowKeys.size());
}

}  // namespace
}  // namespace tarno::test

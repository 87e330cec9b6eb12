/*
 * Holds the shell's table of key bindings against the help page that describes it, and checks the
 * lookup and the finish flags. Keys are compared in both directions, so a command added to the
 * table or to the page alone fails here.
 */
#include "shell/command_table.h"

#include <gtest/gtest.h>

#include <set>

#include "support/help_page_keys.h"

namespace tarno::test {
namespace {

TEST(CommandTable, EveryKeyOnTheHelpPageHasABindingAndEveryBindingIsOnThePage) {
    const auto page = keysOnHelpPage(HelpPageId::EmulatorCommands);
    ASSERT_FALSE(page.empty());
    // F1 opens the page itself, so the page does not list it.
    std::set<KeyCode> pageKeys{key::F1};
    for (const auto& [code, name] : page) {
        // Collected for the second loop, which looks for bindings that the page leaves out.
        pageKeys.insert(code);
        EXPECT_NE(findCommand(code), nullptr) << name << " is on the page but has no binding";
    }
    for (const CommandBinding& binding : commandBindings()) {
        EXPECT_TRUE(pageKeys.contains(binding.key)) << "key " << binding.key << " is bound but not on the page";
        EXPECT_NE(binding.handler, nullptr) << "key " << binding.key;
    }
}

TEST(CommandTable, EachKeyIsBoundOnceAndLettersInUpperCase) {
    std::set<KeyCode> seen;
    for (const CommandBinding& binding : commandBindings()) {
        // insert reports false in second when the key is already in the set.
        EXPECT_TRUE(seen.insert(binding.key).second) << "key " << binding.key << " is bound twice";
        EXPECT_FALSE(binding.key >= 'a' && binding.key <= 'z') << "key " << binding.key;
    }
}

TEST(CommandTable, LowerCaseLettersFindTheUpperCaseBinding) {
    for (char c = 'a'; c <= 'z'; ++c) {
        // Pointers are compared, so both cases must give the same entry, or both nullptr for a
        // letter without a command.
        EXPECT_EQ(findCommand(c), findCommand(c - 'a' + 'A')) << c;
    }
    EXPECT_EQ(findCommand('Z'), nullptr);
    EXPECT_EQ(findCommand(key::F10), nullptr);
}

TEST(CommandTable, FinishBitsCombine) {
    // Refresh covers the registers and the memory window but not the code window, which a command
    // has to add with |.
    EXPECT_TRUE(includes(CommandFinish::Refresh, CommandFinish::Registers));
    EXPECT_TRUE(includes(CommandFinish::Refresh, CommandFinish::Memory));
    EXPECT_FALSE(includes(CommandFinish::Refresh, CommandFinish::Code));
    EXPECT_FALSE(includes(CommandFinish::Direct, CommandFinish::Refresh));
    EXPECT_TRUE(includes(CommandFinish::Code | CommandFinish::Refresh, CommandFinish::Code));
}

}  // namespace
}  // namespace tarno::test

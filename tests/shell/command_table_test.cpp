#include "shell/command_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "console/help_pages.h"

namespace tarno::test {
namespace {

// How the help page names the keys that are not a single character.
const std::map<std::string, KeyCode> namedKeys{
    {"space", ' '},         {"Esc", key::Esc},     {"Up", key::Up},       {"Down", key::Down},
    {"PgUp", key::PgUp},    {"PgDn", key::PgDn},   {"F1", key::F1},       {"F2", key::F2},
    {"F3", key::F3},
};

// Every "name - text" entry of the page, in either of its two columns.
std::map<KeyCode, std::string> keysOnHelpPage() {
    std::map<KeyCode, std::string> keys;
    const std::regex entry(R"((\w+) *- )");
    for (std::string_view line : helpPage(HelpPageId::EmulatorCommands).body()) {
        const std::string text(line);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), entry); it != std::sregex_iterator(); ++it) {
            const std::string name = (*it)[1];
            KeyCode code = key::None;
            if (name.size() == 1) {
                code = name[0];
            } else if (const auto named = namedKeys.find(name); named != namedKeys.end()) {
                code = named->second;
            } else {
                ADD_FAILURE() << "the help page names a key the test does not know: " << name;
                continue;
            }
            EXPECT_TRUE(keys.emplace(code, name).second) << name << " appears twice on the page";
        }
    }
    return keys;
}

TEST(CommandTable, EveryKeyOnTheHelpPageHasABindingAndEveryBindingIsOnThePage) {
    const auto page = keysOnHelpPage();
    ASSERT_FALSE(page.empty());
    // F1 opens the page itself, so the page does not list it.
    std::set<KeyCode> pageKeys{key::F1};
    for (const auto& [code, name] : page) {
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
        EXPECT_TRUE(seen.insert(binding.key).second) << "key " << binding.key << " is bound twice";
        EXPECT_FALSE(binding.key >= 'a' && binding.key <= 'z') << "key " << binding.key;
    }
}

TEST(CommandTable, LowerCaseLettersFindTheUpperCaseBinding) {
    for (char c = 'a'; c <= 'z'; ++c) {
        EXPECT_EQ(findCommand(c), findCommand(c - 'a' + 'A')) << c;
    }
    EXPECT_EQ(findCommand('Z'), nullptr);
    EXPECT_EQ(findCommand(key::F10), nullptr);
}

TEST(CommandTable, FinishBitsCombine) {
    EXPECT_TRUE(includes(CommandFinish::Refresh, CommandFinish::Registers));
    EXPECT_TRUE(includes(CommandFinish::Refresh, CommandFinish::Memory));
    EXPECT_FALSE(includes(CommandFinish::Refresh, CommandFinish::Code));
    EXPECT_FALSE(includes(CommandFinish::Direct, CommandFinish::Refresh));
    EXPECT_TRUE(includes(CommandFinish::Code | CommandFinish::Refresh, CommandFinish::Code));
}

}  // namespace
}  // namespace tarno::test

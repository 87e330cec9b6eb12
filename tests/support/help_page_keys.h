#pragma once
// The keys a help page lists, for the tests that hold a key table and its
// page together: every key on the page is bound, every bound key is on it.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>

#include "console/help_pages.h"
#include "console/keys.h"

namespace tarno::test {

// How the pages name the keys that are not a single character.
inline const std::map<std::string, KeyCode> namedHelpKeys{
    {"space", ' '},       {"Esc", key::Esc},     {"Enter", key::Enter},  {"Up", key::Up},
    {"Down", key::Down},  {"Left", key::Left},   {"Right", key::Right},  {"PgUp", key::PgUp},
    {"PgDn", key::PgDn},  {"Home", key::Home},   {"End", key::End},      {"Ctl-PgUp", key::CtrlPgUp},
    {"Ctl-PgDn", key::CtrlPgDn}, {"F1", key::F1}, {"F2", key::F2},       {"F3", key::F3},
    {"F4", key::F4},      {"Bksp", key::Backspace},
};

// Every "name - text" entry of the page, in either of two columns, with the
// name it has there; "0-7" stands for the eight digits.
inline std::map<KeyCode, std::string> keysOnHelpPage(HelpPageId id) {
    std::map<KeyCode, std::string> keys;
    const auto add = [&](KeyCode code, const std::string& name) {
        EXPECT_TRUE(keys.emplace(code, name).second) << name << " appears twice on the page";
    };
    const std::regex entry(R"(([0-9A-Za-z][\w-]*?) *- )");
    for (std::string_view line : helpPage(id).body()) {
        const std::string text(line);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), entry); it != std::sregex_iterator(); ++it) {
            const std::string name = (*it)[1];
            if (name.size() == 1) {
                add(name[0], name);
            } else if (const auto named = namedHelpKeys.find(name); named != namedHelpKeys.end()) {
                add(named->second, name);
            } else if (name.size() == 3 && name[1] == '-' && name[0] < name[2]) {
                for (char c = name[0]; c <= name[2]; ++c) add(c, name);
            } else {
                ADD_FAILURE() << "the help page names a key the test does not know: " << name;
            }
        }
    }
    return keys;
}

// The page against the keys a table binds. F1 opens the page itself, so the
// page need not list it.
inline void expectPageListsExactlyTheBoundKeys(HelpPageId id, const std::set<KeyCode>& bound) {
    const auto page = keysOnHelpPage(id);
    ASSERT_FALSE(page.empty());
    std::set<KeyCode> pageKeys{key::F1};
    for (const auto& [code, name] : page) {
        pageKeys.insert(code);
        EXPECT_TRUE(bound.contains(code)) << name << " is on the page but has no binding";
    }
    for (const KeyCode code : bound) {
        EXPECT_TRUE(pageKeys.contains(code)) << "key " << code << " is bound but not on the page";
    }
}

// The keys of a table of bindings, each once.
template <typename Table>
std::set<KeyCode> boundKeys(const Table& table) {
    std::set<KeyCode> keys;
    for (const auto& binding : table) {
        EXPECT_TRUE(keys.insert(binding.key).second) << "key " << binding.key << " is bound twice";
    }
    return keys;
}

}  // namespace tarno::test

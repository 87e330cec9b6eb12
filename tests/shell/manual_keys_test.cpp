// The manual page's KEYS against the help pages the screen shows: each
// subsection of KEYS names exactly the keys of its page, so that a key added
// to the screen (and so to its page, which the command tables are held to)
// cannot be left out of the manual, nor a key that went stay in it.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "console/help_pages.h"
#include "support/help_page_keys.h"

namespace tarno {
namespace {

std::string manualSource() {
    std::ifstream in(std::string(TARNO_SOURCE_DIR) + "/docs/tarno.1.in");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The arguments of a roff request line such as  .BR Up ", " Down  (quotes
// group, "\-" is a dash).
std::vector<std::string> requestArguments(const std::string& line) {
    std::vector<std::string> arguments;
    std::string current;
    bool quoted = false, inArgument = false;
    for (std::size_t i = line.find(' '); i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            quoted = !quoted;
            inArgument = true;
        } else if (c == ' ' && !quoted) {
            if (inArgument) arguments.push_back(current);
            current.clear();
            inArgument = false;
        } else if (c == '\\' && i + 1 < line.size() && line[i + 1] == '-') {
            current += '-';
            ++i;
            inArgument = true;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument) arguments.push_back(current);
    return arguments;
}

// The keys each subsection (.SS) of KEYS gives a paragraph to: the bold words
// of each paragraph's tag line (.B KEY, or .BR KEY ", " KEY ...).
std::map<std::string, std::vector<std::string>> manualKeys() {
    std::map<std::string, std::vector<std::string>> keys;
    std::istringstream page(manualSource());
    std::string line, subsection;
    bool inKeys = false, tagNext = false;
    while (std::getline(page, line)) {
        if (line.starts_with(".SH ")) inKeys = line == ".SH KEYS";
        if (!inKeys) continue;
        if (line.starts_with(".SS ")) {
            subsection = line.substr(4);
            keys.try_emplace(subsection);
        } else if (line == ".TP") {
            tagNext = true;
        } else if (tagNext) {
            tagNext = false;
            const auto arguments = requestArguments(line);
            EXPECT_TRUE(line.starts_with(".B ") || line.starts_with(".BR ")) << "a KEYS tag that is not keys: " << line;
            EXPECT_FALSE(subsection.empty()) << "a key before the first subsection of KEYS: " << line;
            // .BR alternates bold keys with the roman commas between them.
            for (std::size_t i = 0; i < arguments.size(); i += line.starts_with(".BR ") ? 2 : 1) {
                keys[subsection].push_back(arguments[i]);
            }
        }
    }
    return keys;
}

// The manual spells two keys out where the pages abbreviate them.
KeyCode manualKeyCode(const std::string& name) {
    if (name.size() == 1) return static_cast<unsigned char>(name[0]);
    if (name == "Space") return ' ';
    if (name == "Backspace") return key::Backspace;
    const auto named = test::namedHelpKeys.find(name);
    if (named != test::namedHelpKeys.end()) return named->second;
    ADD_FAILURE() << "the manual page's KEYS names a key the test does not know: " << name;
    return 0;
}

struct KeysCase {
    const char* subsection;
    HelpPageId page;
};

// Each subsection of KEYS and the page it stands for.
constexpr KeysCase keysCases[]{
    {"On the main screen", HelpPageId::EmulatorCommands},
    {"In the memory editors (D, I, P)", HelpPageId::EditorCommands},
};

TEST(ManualPageKeys, EachSubsectionNamesExactlyTheKeysOfItsHelpPage) {
    const auto manual = manualKeys();
    ASSERT_FALSE(manual.empty()) << "no subsections under .SH KEYS in docs/tarno.1.in";
    for (const auto& [subsection, page] : keysCases) {
        SCOPED_TRACE(subsection);
        const auto found = manual.find(subsection);
        ASSERT_NE(found, manual.end()) << "no \".SS " << subsection << "\" under KEYS in docs/tarno.1.in";
        std::map<KeyCode, std::string> inManual;
        for (const auto& name : found->second) {
            EXPECT_TRUE(inManual.emplace(manualKeyCode(name), name).second) << name << " is in the manual twice";
        }
        const auto onPage = test::keysOnHelpPage(page);
        ASSERT_FALSE(onPage.empty());
        for (const auto& [code, name] : onPage) {
            EXPECT_TRUE(inManual.contains(code)) << name << " is on the F1 page but not in the manual page's KEYS";
        }
        for (const auto& [code, name] : inManual) {
            EXPECT_TRUE(onPage.contains(code)) << name << " is in the manual page's KEYS but not on the F1 page";
        }
    }
    for (const auto& [subsection, names] : manual) {
        bool held = false;
        for (const auto& c : keysCases) held = held || subsection == c.subsection;
        EXPECT_TRUE(held) << "KEYS has a subsection no help page stands for: " << subsection;
    }
}

}  // namespace
}  // namespace tarno

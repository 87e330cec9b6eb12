/*
 * Checks wrapText from two sides: a table pins the exact rows for short texts, and a long
 * generated list is split and rebuilt to show that no character is lost.
 */
#include "views/wrapped_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarno::test {
namespace {

TEST(WrappedText, RowsBreakAfterASeparatorAndGoOnIndented) {
    const struct {
        const char* what;
        const char* text;
        // Counts the indent too: at width 6 the first row takes "abcdef", later ones two blanks
        // and four characters.
        std::size_t width;
        std::vector<std::string> rows;
    } cases[] = {
        {"fits", "x = 1 (0x01)", 20, {"x = 1 (0x01)"}},
        {"exactly the width", "abcdefghij", 10, {"abcdefghij"}},
        {"after a comma", "a = {11, 22, 33, 44}", 14, {"a = {11, 22,", "  33, 44}"}},
        {"the comma's blank just past the row", "a = {111, 222}", 9, {"a = {111,", "  222}"}},
        {"a semicolon between candidates", "t: f.t = 1; f.t = 2", 12, {"t: f.t = 1;", "  f.t = 2"}},
        {"a blank when there is no comma", "one two three", 9, {"one two", "  three"}},
        {"cut where no separator leaves the row half full", "abcdefghijklmnop", 6,
         {"abcdef", "  ghij", "  klmn", "  op"}},
        {"empty", "", 10, {""}},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> rows = wrapText(c.text, c.width);
        EXPECT_EQ(rows, c.rows) << c.what;
        for (const std::string& row : rows) EXPECT_LE(row.size(), c.width) << c.what;
    }
}

TEST(WrappedText, TheRowsJoinedGiveTheTextAgain) {
    std::string text = "xbuf = {";
    for (int i = 0; i < 40; ++i) {
        if (i != 0) text += ", ";
        text += std::to_string(i * 7);
        text += " (" + std::to_string(i) + ")";
    }
    text += "}";
    const std::vector<std::string> rows = wrapText(text, 77);
    // With a single row the loop below would check nothing.
    ASSERT_GT(rows.size(), 3u);
    std::string joined = rows.front();
    for (std::size_t i = 1; i < rows.size(); ++i) {
        ASSERT_TRUE(rows[i].starts_with("  ")) << rows[i];
        // A third blank would mean the one at the break was carried over instead of dropped.
        ASSERT_NE(rows[i][2], ' ') << rows[i];
        // Puts back the blank dropped at the break; a cut inside a word would gain one here and
        // fail the comparison.
        joined += ' ';
        joined += rows[i].substr(2);
    }
    EXPECT_EQ(joined, text);
}

}  // namespace
}  // namespace tarno::test

// Whatever the text and whatever the symbol file, an expression gives a
// line of bounded length: no exception, no crash, no recursion without end.
#include <gtest/gtest.h>

#include <string>

#include "debugger/examine.h"
#include "debugger/value_text.h"
#include "expression_program.h"
#include "support/xorshift_random.h"

namespace tarno::test {
namespace {

class ExpressionRobustness : public ExpressionProgram {};

std::string repeated(std::string_view piece, int times, std::string text) {
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// Pieces that make expressions that parse, and some that nearly do.
constexpr const char* pieces[] = {
    "pt", "count", "table", "xp", "gp", "cp", "ip", "flags", "uw", "ratio", "ready", "msg", "r", "gone", "main",
    "nosuch", "R3", "A", "DPTR", "PC", ".x", ".y", ".next", "->next", "->x", "[", "]", "(", ")", "*", "&", "-",
    "+", "~", "!", "/", "%", "<<", ">>", "<", ">=", "==", "&&", "||", "^", "|", "0", "1", "-1", "0x7FFF",
    "0xFFFFFFFF", "'a'", "(char)", "(struct point *)", "(int __xdata *)", "(long long)", "(float)", "(void *)",
    "xdata[", "code[", "sfr[", "idata[", "main.r", "m.c:count", " ",
};

TEST_F(ExpressionRobustness, RandomExpressionsOfRealPiecesAlwaysGiveALine) {
    Random random(20261225);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const uint32_t length = 1 + random.below(12);
        for (uint32_t i = 0; i < length; ++i) text += pieces[random.below(std::size(pieces))];
        m.cpu.psw = random.byte();
        const std::string shown = examineText(m, symbols, text);
        ASSERT_FALSE(shown.empty()) << text;
        ASSERT_LT(shown.size(), 8192u) << text;
    }
}

TEST_F(ExpressionRobustness, RandomBytesAlwaysGiveALine) {
    Random random(7);
    for (int round = 0; round < 20000; ++round) {
        std::string text(random.below(40), '\0');
        for (char& c : text) c = static_cast<char>(random.chance(2) ? 0x20 + random.below(95) : random.byte());
        ASSERT_FALSE(examineText(m, symbols, text).empty()) << text;
    }
}

TEST_F(ExpressionRobustness, DeepAndLongTextsAreRefusedNotRecursedInto) {
    for (const std::string& text : {std::string(100000, '('), std::string(3000, '*') + "gp", std::string(4000, '-'),
                                    std::string(2000, '!') + "1", repeated(".x", 300, "pt")}) {
        const std::string shown = examineText(m, symbols, text);
        EXPECT_NE(shown.find(": the expression is"), std::string::npos) << shown.substr(0, 200);
    }
    // A pointer to itself followed 120 times is within the bound.
    const std::string chain = repeated("->next", 120, "pt.next");
    EXPECT_EQ(examineText(m, symbols, "*" + chain).substr(chain.size() + 1),
              " = {x = 3 (0x0003), y = 112 'p', next = idata:0x30}");
}

TEST_F(ExpressionRobustness, AFileWhoseLayoutsNestWithoutEndGivesABoundedText) {
    // A union of 400 members, each a union like itself of 16 KiB: its text
    // would grow as 400 to the power of the nesting.
    ProgramSymbols bomb;
    StructType layout{"m", "bomb", {}};
    const std::string chain = "({16384}STbomb:S)";
    for (int i = 0; i < 400; ++i)
        layout.members.push_back({"member_with_a_long_name_" + std::to_string(i), 0, chain, parseTypeChain(chain)});
    bomb.structs.push_back(layout);
    Variable v;
    v.name = "b";
    v.rawType = chain;
    v.type = parseTypeChain(chain);
    v.space = 'F';
    v.address = 0;
    bomb.variables.push_back(v);
    finishSymbols(bomb);
    const std::string shown = examineText(m, bomb, "b");
    EXPECT_TRUE(shown.starts_with("b = {member_with_a_long_name_0 = {")) << shown.substr(0, 100);
    EXPECT_LT(shown.size(), (1u << 20) + 100) << "a text of at most a MiB";
    EXPECT_TRUE(shown.ends_with("...")) << shown.substr(shown.size() - 100);
    // An array of 64 Ki elements of a struct of 400 members fares no worse.
    const std::string array = "({65536}DA65536d,STbomb:S)";
    EXPECT_LT(shownText(bomb, "m", parseTypeChain(array), std::vector<uint8_t>(65536, 0)).size(), (1u << 20) + 100);
}

}  // namespace
}  // namespace tarno::test

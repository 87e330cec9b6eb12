// The parser's trees, written out in prefix form, and its errors.
#include "debugger/expression.h"

#include <gtest/gtest.h>

#include <string>

namespace tarno::test {
namespace {

// Spells a cast's type as one base word, then one mark for each link of its pointer chain, so the
// tables below can compare whole types as text. `(char __xdata * __data *)p` gives "uchar D* X*":
// the outer pointer, which points into data, comes before the inner one.
std::string castText(const CastType& c) {
    std::string text;
    switch (c.base) {
        case BaseType::Char: text = c.isSigned ? "schar" : "uchar"; break;
        // BaseType::Int stands for both int and long long, and the size tells them apart: 8 bytes
        // gives "llong", other sizes "int", with a "u" in front when unsigned. A short therefore
        // prints as "int" too.
        case BaseType::Int: text = std::string(c.isSigned ? "" : "u") + (c.size == 8 ? "llong" : "int"); break;
        case BaseType::Long: text = c.isSigned ? "long" : "ulong"; break;
        case BaseType::Float: text = "float"; break;
        case BaseType::Void: text = "void"; break;
        case BaseType::Bool: text = "bool"; break;
        case BaseType::Struct: text = "struct " + c.tag; break;
        default: text = "?"; break;
    }
    // Outermost first, as the chain lists them.
    for (const DeclaratorKind k : c.pointers) {
        switch (k) {
            case DeclaratorKind::XdataPointer: text += " X*"; break;
            case DeclaratorKind::CodePointer: text += " C*"; break;
            case DeclaratorKind::DataPointer: text += " D*"; break;
            case DeclaratorKind::IdataPointer: text += " I*"; break;
            case DeclaratorKind::PdataPointer: text += " P*"; break;
            // A generic pointer has no memory letter and prints as a bare " *", and so does any
            // other kind without a case above.
            default: text += " *"; break;
        }
    }
    return text;
}

// Writes the node at index i and, by recursion, the nodes below it, with the operator first, so
// grouping shows without any precedence rules. The children are indices into e.nodes. A negative
// index turns into a huge one in the cast, and at() then throws instead of reading outside the
// vector.
std::string tree(const Expression& e, int32_t i) {
    const Node& n = e.nodes.at(static_cast<std::size_t>(i));
    switch (n.kind) {
        case NodeKind::Number:
            // Value, "u" if unsigned, then the size in bytes: 32768 prints as "32768:4" but 0x8000
            // as "32768u:2". The tables check a literal's type this way, not just its value.
            return std::to_string(n.number) + (n.numberSigned ? "" : "u") + ":" + std::to_string(n.numberSize);
        case NodeKind::Name: return n.text;
        // The text holds the memory's name and is empty for plain brackets: `[0x30]` gives "(mem
        // 48:2)" and `xdata[0x100]` gives "(mem xdata 256:2)".
        case NodeKind::Memory: return "(mem" + (n.text.empty() ? "" : " " + n.text) + " " + tree(e, n.left) + ")";
        case NodeKind::Member: return "(. " + tree(e, n.left) + " " + n.text + ")";
        case NodeKind::Arrow: return "(-> " + tree(e, n.left) + " " + n.text + ")";
        case NodeKind::Index: return "([] " + tree(e, n.left) + " " + tree(e, n.right) + ")";
        // The "u" keeps a prefix operator apart from the binary one of the same spelling: `a - -1`
        // prints as "(- a (u- 1:2))".
        case NodeKind::Unary: return "(u" + std::string(operatorText(n.op)) + " " + tree(e, n.left) + ")";
        case NodeKind::Binary:
            return "(" + std::string(operatorText(n.op)) + " " + tree(e, n.left) + " " + tree(e, n.right) + ")";
        case NodeKind::Cast: return "((" + castText(n.cast) + ") " + tree(e, n.left) + ")";
    }
    return "?";
}

// Gives a tree or an error as one string, so that good and bad texts go through the same kind of
// table. The error is checked first because the root is meant to be followed only after a
// successful parse.
std::string parsed(std::string_view text) {
    const Expression e = parseExpression(text);
    if (!e.ok()) return "error: " + e.error;
    return tree(e, e.root);
}

// Each row would print another tree if two levels of precedence were swapped or a chain grouped
// from the right. `10 - 4 - 3` must be (10 - 4) - 3 = 3, not 10 - (4 - 3) = 9, and `a << 2 + 1`
// shifts by 3 because + binds tighter than <<.
TEST(ExpressionParser, CsPrecedenceAndAssociativity) {
    const struct {
        const char* text;
        const char* tree;
    } cases[] = {
        {"1 + 2 * 3", "(+ 1:2 (* 2:2 3:2))"},
        {"(1 + 2) * 3", "(* (+ 1:2 2:2) 3:2)"},
        {"10 - 4 - 3", "(- (- 10:2 4:2) 3:2)"},
        {"a << 2 + 1", "(<< a (+ 2:2 1:2))"},
        {"a < b == c > d", "(== (< a b) (> c d))"},
        {"a & b ^ c | d", "(| (^ (& a b) c) d)"},
        {"a || b && c", "(|| a (&& b c))"},
        {"a == 1 && b != 2 || !c", "(|| (&& (== a 1:2) (!= b 2:2)) (u! c))"},
        {"-a * ~b % c / d", "(/ (% (* (u- a) (u~ b)) c) d)"},
        {"*p + 1", "(+ (u* p) 1:2)"},
        {"&v", "(u& v)"},
        {"- -x", "(u- (u- x))"},
        {"a - -1", "(- a (u- 1:2))"},
        {"a<=b>=c", "(>= (<= a b) c)"},
        {"a>>1<<2", "(<< (>> a 1:2) 2:2)"},
    };
    for (const auto& c : cases) EXPECT_EQ(parsed(c.text), c.tree) << c.text;
}

// Postfix operators take their operand before a prefix one does, so `*p->m` dereferences the
// member, and only parentheses turn that round. The rows with a colon check names qualified by a
// file: dots, slashes and hyphens before the colon belong to the name, while a dot after it picks
// a member. Without a colon, `p-1` stays a subtraction.
TEST(ExpressionParser, MembersElementsAndPointersBindTighterThanUnaryOperators) {
    const struct {
        const char* text;
        const char* tree;
    } cases[] = {
        {"a.b", "(. a b)"},
        {"a.b.c[2]", "([] (. (. a b) c) 2:2)"},
        {"p->next->x", "(-> (-> p next) x)"},
        {"*p->m", "(u* (-> p m))"},
        {"&a[i + 1]", "(u& ([] a (+ i 1:2)))"},
        {"a[b[1]][2]", "([] ([] a ([] b 1:2)) 2:2)"},
        {"(*p).m", "(. (u* p) m)"},
        {"util.c:counter", "util.c:counter"},
        {"util:counter + 1", "(+ util:counter 1:2)"},
        {"util.c:bump.calls", "(. util.c:bump calls)"},
        {"lib/my-file.c:x", "lib/my-file.c:x"},
        {"bump.calls", "(. bump calls)"},
        {"p-1", "(- p 1:2)"},
        {"p->x-1", "(- (-> p x) 1:2)"},
    };
    for (const auto& c : cases) EXPECT_EQ(parsed(c.text), c.tree) << c.text;
}

// A literal takes the first type that holds it. A decimal tries only signed types of 2, 4 and 8
// bytes, so 2147483648, one more than a signed long holds, takes 8. A hexadecimal one also tries
// the unsigned type of each size, so 0xFFFFFFFF stays at 4 bytes. Suffixes set a smallest size or
// the sign, and a character constant is an int of 2 bytes.
TEST(ExpressionParser, LiteralsTakeCsTypesWithSdccsSizes) {
    const struct {
        const char* text;
        const char* tree;
    } cases[] = {
        {"32767", "32767:2"},
        {"32768", "32768:4"},           // a decimal that no int holds is a long
        {"0x7FFF", "32767:2"},
        {"0x8000", "32768u:2"},         // a hexadecimal one is an unsigned int first
        {"0xFFFF", "65535u:2"},
        {"0x10000", "65536:4"},
        {"2147483648", "2147483648:8"},
        {"0xFFFFFFFF", "4294967295u:4"},
        {"0xFFFFFFFFFFFFFFFF", "18446744073709551615u:8"},
        {"10u", "10u:2"},
        {"10L", "10:4"},
        {"10UL", "10u:4"},
        {"10ll", "10:8"},
        {"017", "15:2"},
        {"0", "0:2"},
        {"0b101", "5:2"},
        {"'A'", "65:2"},
        {"'\\n'", "10:2"},
        {"'\\x7f'", "127:2"},
        {"'\\0'", "0:2"},
        {"'\\''", "39:2"},
        {"'\\\\'", "92:2"},
        {"'\\101'", "65:2"},
    };
    for (const auto& c : cases) EXPECT_EQ(parsed(c.text), c.tree) << c.text;
}

// Brackets after a memory's name read that memory, and parentheses make a cast only when a type
// stands inside, so `(x)+1` is a sum and not a cast of +1. A memory word before the * says where
// the pointer points, whether it is written before or after the base type.
TEST(ExpressionParser, MemoriesRegistersAndCasts) {
    const struct {
        const char* text;
        const char* tree;
    } cases[] = {
        {"[0x30]", "(mem 48:2)"},
        {"[R0] + 1", "(+ (mem R0) 1:2)"},
        {"xdata[0x100]", "(mem xdata 256:2)"},
        {"code[0x10]", "(mem code 16:2)"},
        {"idata[0x80 + 1]", "(mem idata (+ 128:2 1:2))"},
        {"sfr[0x90]", "(mem sfr 144:2)"},
        {"xdata", "xdata"},  // no `[`: a name like any other
        {"(unsigned char)x", "((uchar) x)"},
        {"(char)x", "((uchar) x)"},  // SDCC's char is unsigned
        {"(signed char)x", "((schar) x)"},
        {"(unsigned)x", "((uint) x)"},
        {"(short)x", "((int) x)"},
        {"(long)x", "((long) x)"},
        {"(unsigned long int)x", "((ulong) x)"},
        {"(long long)x", "((llong) x)"},
        {"(float)x", "((float) x)"},
        {"(_Bool)x", "((bool) x)"},
        {"(struct point *)0x30", "((struct point *) 48:2)"},
        {"(struct point __xdata *)0x30", "((struct point X*) 48:2)"},
        {"(__xdata struct point *)0x30", "((struct point X*) 48:2)"},
        {"(const char __code *)p", "((uchar C*) p)"},
        {"(char __xdata * __data *)p", "((uchar D* X*) p)"},
        {"(char * __xdata)p", "((uchar *) p)"},  // where the pointer itself is: no matter to a cast
        {"(void *)p", "((void *) p)"},
        {"*(int __idata *)0x90", "(u* ((int I*) 144:2))"},
        {"(unsigned char)x + 1", "(+ ((uchar) x) 1:2)"},
        {"(x)", "x"},
        {"(x)+1", "(+ x 1:2)"},
    };
    for (const auto& c : cases) EXPECT_EQ(parsed(c.text), c.tree) << c.text;
}

// Columns count from 1. A bracket left open is reported where it opens, and a bad literal where it
// starts: `12ab` names the 'a' but gives column 1. Other stray tokens are reported at their own
// place, and a byte that does not print is shown as \x and two digits.
TEST(ExpressionParser, WhatDoesNotParseSaysWhereAndWhy) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "the expression is empty"},
        {"   ", "the expression is empty"},
        {"1 +", "an operand is missing at the end"},
        {"a b", "unexpected b at column 3"},
        {"(a", "the ( at column 1 is not closed"},
        {"a)", "unexpected ) at column 2"},
        {"a[1", "the [ at column 2 is not closed"},
        {"[1", "the [ at column 1 is not closed"},
        {"a = 1", "unexpected '=' at column 3"},
        {"a ? b : c", "unexpected '?' at column 3"},
        {"a.", "a member's name is missing after ."},
        {"a->1", "unexpected 1 at column 4"},
        {"0x", "the number at column 1 has no digits"},
        {"12ab", "unexpected 'a' in the number at column 1"},
        {"09", "unexpected '9' in the number at column 1"},
        {"99999999999999999999", "the number at column 1 is too large"},
        {"18446744073709551615", "the number at column 1 is too large"},  // no decimal is unsigned
        {"'ab'", "the character at column 1 does not read"},
        {"''", "the character at column 1 does not read"},
        {"'a", "the character at column 1 does not read"},
        {"(unsigned float)x", "the type at column 2 does not read"},
        {"(long char)x", "the type at column 2 does not read"},
        {"(struct)x", "the type at column 2 does not read"},
        {"(int", "the ( at column 1 is not closed"},
        {"a\x01", "unexpected \\x01 at column 2"},
        {"a\xC3\xA9", "unexpected \\xC3 at column 2"},
        {"()", "unexpected ) at column 2"},
        {"bad:", "unexpected ':' at column 4"},
    };
    for (const auto& c : cases) EXPECT_EQ(parsed(c.text), std::string("error: ") + c.error) << c.text;
}

// Two limits are at work: the length of the text and the depth of its nesting. The first text has
// 10001 characters and fails on length alone; the later ones stay under 4096, so that the depth
// limit is what refuses them.
TEST(ExpressionParser, NoTextMakesATreeDeeperThanTheBoundNorReadsPastTheLimit) {
    const std::string deep = std::string(5000, '(') + "1" + std::string(5000, ')');
    EXPECT_EQ(parsed(deep), "error: the expression is longer than 4096 characters");
    const std::string nested = std::string(1000, '(') + "1" + std::string(1000, ')');
    EXPECT_EQ(parsed(nested), "error: the expression is nested too deeply");
    EXPECT_EQ(parsed(std::string(2000, '-') + "x"), "error: the expression is nested too deeply");
    std::string sum = "1";
    // No brackets nest here, yet each + takes the whole sum so far as its left child, so 300 of
    // them make a tree some 300 levels deep. A bound on the parser's own recursion would not see
    // it, and code that walks the tree, like tree() above, recurses once for each level.
    for (int i = 0; i < 300; ++i) sum += "+1";
    EXPECT_EQ(parsed(sum), "error: the expression is nested too deeply (200 levels at the most)");
    std::string chain = "a";
    for (int i = 0; i < 300; ++i) chain += ".b";
    EXPECT_EQ(parsed(chain), "error: the expression is nested too deeply (200 levels at the most)");
    std::string fits = "1";
    // 150 additions lean to the left in the same way but stay under 200 levels, which shows that
    // the bound does not refuse ordinary long sums.
    for (int i = 0; i < 150; ++i) fits += "+1";
    EXPECT_TRUE(parseExpression(fits).ok()) << "150 terms are within the bound";
}

}  // namespace
}  // namespace tarno::test

// The parser of expression.h: C's precedence by climbing, over the tokens of expression_tokens.h.
#include <algorithm>
#include <optional>

#include "debugger/concat.h"
#include "debugger/expression.h"
#include "debugger/expression_tokens.h"

namespace tarno {
namespace {

struct BinaryOperator {
    std::string_view text;
    Operator op;
    int precedence;  // higher binds tighter
};

// `-`, `+`, `*` and `&` are in the unary table too. The position decides: unaryBody looks there
// where an operand should begin, binary looks here after one.
constexpr BinaryOperator binaryOperators[] = {
    {"||", Operator::LogicalOr, 1},   {"&&", Operator::LogicalAnd, 2}, {"|", Operator::BitOr, 3},
    {"^", Operator::BitXor, 4},       {"&", Operator::BitAnd, 5},      {"==", Operator::Equal, 6},
    {"!=", Operator::NotEqual, 6},    {"<", Operator::Less, 7},        {"<=", Operator::LessEqual, 7},
    {">", Operator::Greater, 7},      {">=", Operator::GreaterEqual, 7}, {"<<", Operator::ShiftLeft, 8},
    {">>", Operator::ShiftRight, 8},  {"+", Operator::Add, 9},         {"-", Operator::Subtract, 9},
    {"*", Operator::Multiply, 10},    {"/", Operator::Divide, 10},     {"%", Operator::Remainder, 10},
};

struct UnaryOperator {
    std::string_view text;
    Operator op;
};

constexpr UnaryOperator unaryOperators[] = {
    {"-", Operator::Negate},     {"+", Operator::Plus},        {"!", Operator::Not},
    {"~", Operator::Complement}, {"*", Operator::Dereference}, {"&", Operator::AddressOf},
};

// The memories a word before `[` reads; `[i]` alone is internal RAM.
constexpr std::string_view memoryWords[] = {"idata", "xdata", "code", "sfr"};

// The words a cast's type is made of. SDCC's spaces are taken in their
// `__` form only: `code[0x10]` is a memory, `(code[0x10])` no cast.
enum class TypeWord : uint8_t {
    // struct and union share one word, as layouts are found by their tag alone.
    Qualifier, Signed, Unsigned, Char, Short, Int, Long, Float, Void, Bool, Struct,
    Data, Idata, Pdata, Xdata, Code,
};

struct TypeWordName {
    std::string_view text;
    TypeWord word;
};

constexpr TypeWordName typeWords[] = {
    {"const", TypeWord::Qualifier}, {"volatile", TypeWord::Qualifier}, {"signed", TypeWord::Signed},
    {"unsigned", TypeWord::Unsigned}, {"char", TypeWord::Char},        {"short", TypeWord::Short},
    {"int", TypeWord::Int},          {"long", TypeWord::Long},          {"float", TypeWord::Float},
    {"double", TypeWord::Float},     {"void", TypeWord::Void},          {"_Bool", TypeWord::Bool},
    {"bool", TypeWord::Bool},        {"struct", TypeWord::Struct},      {"union", TypeWord::Struct},
    {"__data", TypeWord::Data},      {"__near", TypeWord::Data},        {"__idata", TypeWord::Idata},
    {"__pdata", TypeWord::Pdata},    {"__xdata", TypeWord::Xdata},      {"__far", TypeWord::Xdata},
    {"__code", TypeWord::Code},
};

// unaryBody asks this of the token after a `(`, which is what sets a cast apart from a
// parenthesis.
std::optional<TypeWord> typeWord(const Token& t) {
    if (t.kind != TokenKind::Name) return std::nullopt;
    for (const TypeWordName& w : typeWords)
        if (w.text == t.text) return w.word;
    return std::nullopt;
}

// Nothing for a word that names no space; castType uses that to refuse `char * int` and to let
// `const` leave the space as it was.
std::optional<DeclaratorKind> pointerInto(TypeWord word) {
    switch (word) {
        case TypeWord::Data: return DeclaratorKind::DataPointer;
        case TypeWord::Idata: return DeclaratorKind::IdataPointer;
        case TypeWord::Pdata: return DeclaratorKind::PdataPointer;
        case TypeWord::Xdata: return DeclaratorKind::XdataPointer;
        case TypeWord::Code: return DeclaratorKind::CodePointer;
        default: return std::nullopt;
    }
}

// An operand of -1 means there is none; add skips it when it works out the depth.
Node made(NodeKind kind, uint32_t column, int32_t left = -1, int32_t right = -1) {
    Node node;
    node.kind = kind;
    node.column = column;
    node.left = left;
    node.right = right;
    return node;
}

Node operation(NodeKind kind, Operator op, uint32_t column, int32_t left, int32_t right = -1) {
    Node node = made(kind, column, left, right);
    node.op = op;
    return node;
}

Node named(NodeKind kind, uint32_t column, std::string text, int32_t left = -1) {
    Node node = made(kind, column, left);
    node.text = std::move(text);
    return node;
}

// Recursive descent: binary reads operands through unary, postfix and primary, and primary returns
// to binary inside brackets. The methods that read nodes give an index into out_.nodes, or -1 once
// an error is set, and their callers pass the -1 up without reading on. Operands are added before
// the node that uses them. A Parser serves one run, which moves out_ away.
class Parser {
public:
    explicit Parser(std::string_view text) : tokens_(tokenize(text)) {}

    Expression run() {
        // The token list must not be empty, as back, front and peek rely on it. A Bad token is
        // looked for at the end of the list and reported ahead of any error of syntax.
        const Token& bad = tokens_.back();
        if (bad.kind == TokenKind::Bad) return failed(bad.problem);
        if (tokens_.front().kind == TokenKind::End) return failed("the expression is empty");
        const int32_t root = binary(1);
        if (root < 0) return std::move(out_);
        // `a b` ends up here: `a` is a whole expression and `b` is left over. The nodes read so
        // far stay in out_, but root is still -1 and the error is set.
        if (peek().kind != TokenKind::End) {
            unexpected();
            return std::move(out_);
        }
        out_.root = root;
        return std::move(out_);
    }

private:
    // Looking past the end gives the last token again, so a caller may ask for the next one
    // without a check.
    const Token& peek(std::size_t ahead = 0) const { return tokens_[std::min(at_ + ahead, tokens_.size() - 1)]; }
    bool isSymbol(std::string_view s, std::size_t ahead = 0) const {
        return peek(ahead).kind == TokenKind::Symbol && peek(ahead).text == s;
    }

    Expression failed(std::string message) {
        Expression e;
        e.error = std::move(message);
        return e;
    }

    int32_t fail(std::string message) {
        // The first message stays, as it comes from the place where the reading failed; later ones
        // would be less exact.
        if (out_.error.empty()) out_.error = std::move(message);
        return -1;
    }

    int32_t unexpected() {
        const Token& t = peek();
        if (t.kind == TokenKind::End) return fail("an operand is missing at the end");
        return fail(concat({"unexpected ", t.text, " at column ", std::to_string(t.column)}));
    }

    bool expect(std::string_view symbol, uint32_t openedAt) {
        if (isSymbol(symbol)) {
            ++at_;
            return true;
        }
        // `(a` is reported by the column of its opening bracket, while `(a b` is reported by the
        // `b` in the way.
        if (peek().kind == TokenKind::End)
            fail(concat({"the ", symbol == ")" ? "(" : "[", " at column ", std::to_string(openedAt), " is not closed"}));
        else
            unexpected();
        return false;
    }

    // A node, its depth one more than its operands'.
    int32_t add(Node node) {
        int depth = 1;
        for (const int32_t child : {node.left, node.right})
            if (child >= 0) depth = std::max(depth, depths_[static_cast<std::size_t>(child)] + 1);
        // nesting_ cannot catch a long chain such as `a+a+a`: a loop reads it, yet its tree gains
        // a level with each operator and evaluation recurses down it. A name is 1 deep, so 199
        // additions in a row make 200 levels and pass, and one more fails.
        if (depth > deepestExpression)
            return fail(concat({"the expression is nested too deeply (", std::to_string(deepestExpression),
                                " levels at the most)"}));
        out_.nodes.push_back(std::move(node));
        // Pushed together with the node, so that one index serves both vectors.
        depths_.push_back(depth);
        return static_cast<int32_t>(out_.nodes.size() - 1);
    }

    // Takes operators of at least the lowest precedence and leaves weaker ones to the caller. In
    // `1+2*3` the right side of `+` is read with lowest 10 and takes in `2*3`. In `1*2+3` the
    // right side of `*` is read with 11 and stops at the `+`, which this loop then takes with the
    // product as its left side.
    int32_t binary(int lowest) {
        int32_t left = unary();
        while (left >= 0) {
            const Token& t = peek();
            const BinaryOperator* found = nullptr;
            if (t.kind == TokenKind::Symbol)
                for (const BinaryOperator& b : binaryOperators)
                    if (b.text == t.text && b.precedence >= lowest) found = &b;
            if (!found) break;
            const uint32_t column = t.column;
            ++at_;
            // One more than the operator's own precedence makes equals group to the left: in
            // `9-4-2` the right side of the first `-` refuses the second, which gives (9-4)-2 = 3
            // and not 7.
            const int32_t right = binary(found->precedence + 1);
            if (right < 0) return -1;
            left = add(operation(NodeKind::Binary, found->op, column, left, right));
        }
        return left;
    }

    int32_t unary() {
        // Bounds the parser's own recursion. A run of prefix operators or brackets descends before
        // any node is added, so the check in add would come too late. A failure leaves the count
        // raised, but the parse ends there.
        if (++nesting_ > deepestExpression) return fail("the expression is nested too deeply");
        const int32_t node = unaryBody();
        --nesting_;
        return node;
    }

    int32_t unaryBody() {
        const Token& t = peek();
        if (t.kind == TokenKind::Symbol)
            for (const UnaryOperator& u : unaryOperators)
                if (u.text == t.text) {
                    ++at_;
                    // The operand is another unary, not a binary: `-a*b` is (-a)*b. Postfix
                    // operators are read further in and bind tighter: `*p[2]` is *(p[2]).
                    const int32_t operand = unary();
                    if (operand < 0) return -1;
                    return add(operation(NodeKind::Unary, u.op, t.column, operand));
                }
        if (isSymbol("(") && typeWord(peek(1))) {
            const uint32_t column = t.column;
            ++at_;
            Node cast = made(NodeKind::Cast, column);
            // castType stops at the first token that is no part of a type, so `(int x)` fails at
            // the `x` in expect.
            if (!castType(cast.cast) || !expect(")", column)) return -1;
            // As with the prefix operators, `(char)a+b` casts `a` alone.
            cast.left = unary();
            if (cast.left < 0) return -1;
            return add(std::move(cast));
        }
        // A failed primary comes through postfix unchanged, as its loop does not start on a
        // negative index.
        return postfix(primary());
    }

    int32_t primary() {
        const Token& t = peek();
        if (t.kind == TokenKind::Number) {
            ++at_;
            Node number = made(NodeKind::Number, t.column);
            number.number = t.number;
            number.numberSize = t.numberSize;
            number.numberSigned = t.numberSigned;
            return add(std::move(number));
        }
        if (t.kind == TokenKind::Name) {
            ++at_;
            const bool memory = std::ranges::find(memoryWords, t.text) != std::end(memoryWords);
            // at_ is already past the word, so this looks at the token after it. `code` alone
            // stays a name of the program; followed by `[` it is the memory, even if a variable
            // has that name.
            if (memory && isSymbol("[")) return memoryByte(std::string(t.text), t.column);
            return add(named(NodeKind::Name, t.column, std::string(t.text)));
        }
        // Only a `[` where an operand should begin gets here; the one in `a[0]` is taken by
        // postfix.
        if (isSymbol("[")) return memoryByte("", t.column);
        if (isSymbol("(")) {
            const uint32_t column = t.column;
            ++at_;
            // A parenthesis counts here and again in the unary inside it: 99 pairs around a name
            // reach 2*99+1 = 199 and pass, 100 pairs reach 201 and fail.
            if (++nesting_ > deepestExpression) return fail("the expression is nested too deeply");
            const int32_t inner = binary(1);
            --nesting_;
            if (inner < 0 || !expect(")", column)) return -1;
            return inner;
        }
        return unexpected();
    }

    int32_t memoryByte(std::string word, uint32_t column) {
        // The bracket's own column, for the message when it is not closed; the node keeps the
        // word's. In `xdata[1]` they are 6 and 1.
        const uint32_t opened = peek().column;
        ++at_;  // [
        const int32_t index = binary(1);
        if (index < 0 || !expect("]", opened)) return -1;
        return add(named(NodeKind::Memory, column, std::move(word), index));
    }

    int32_t postfix(int32_t node) {
        // Each round makes the node so far the left operand of the next, so `a.b[2]` is an Index
        // over a Member.
        while (node >= 0) {
            const Token& t = peek();
            if (isSymbol(".") || isSymbol("->")) {
                const NodeKind kind = t.text == "." ? NodeKind::Member : NodeKind::Arrow;
                ++at_;
                const Token& member = peek();
                // A name token may carry a module, as in `util.c:counter`, which a member cannot
                // have.
                if (member.kind != TokenKind::Name || member.text.find(':') != std::string_view::npos) {
                    if (member.kind == TokenKind::End) return fail(concat({"a member's name is missing after ", t.text}));
                    return unexpected();
                }
                ++at_;
                node = add(named(kind, t.column, std::string(member.text), node));
            } else if (isSymbol("[")) {
                const uint32_t opened = t.column;
                ++at_;
                const int32_t index = binary(1);
                if (index < 0 || !expect("]", opened)) return -1;
                node = add(made(NodeKind::Index, opened, node, index));
            } else {
                break;
            }
        }
        return node;
    }

    // `unsigned char`, `struct point __xdata *`, ...: the words, then the stars.
    bool castType(CastType& type) {
        const uint32_t column = peek().column;
        // C takes these words in any order and `long` twice, so they are counted first and judged
        // after the loop.
        int chars = 0, shorts = 0, ints = 0, longs = 0, floats = 0, voids = 0, bools = 0, structs = 0;
        bool isSigned = false, isUnsigned = false;
        // The space the next star points into: a generic pointer's unless one is named.
        DeclaratorKind into = DeclaratorKind::GenericPointer;
        auto bad = [&] {
            fail(concat({"the type at column ", std::to_string(column), " does not read"}));
            return false;
        };
        while (const std::optional<TypeWord> word = typeWord(peek())) {
            ++at_;
            switch (*word) {
                case TypeWord::Qualifier: break;
                case TypeWord::Signed: isSigned = true; break;
                case TypeWord::Unsigned: isUnsigned = true; break;
                case TypeWord::Char: ++chars; break;
                case TypeWord::Short: ++shorts; break;
                case TypeWord::Int: ++ints; break;
                case TypeWord::Long: ++longs; break;
                case TypeWord::Float: ++floats; break;
                case TypeWord::Void: ++voids; break;
                case TypeWord::Bool: ++bools; break;
                case TypeWord::Struct:
                    ++structs;
                    // The tag must follow at once and carry no module; the evaluator finds the
                    // module from the pc.
                    if (peek().kind != TokenKind::Name || peek().text.find(':') != std::string_view::npos) return bad();
                    type.tag = std::string(peek().text);
                    ++at_;
                    break;
                // The space waits in `into` for the next star: `char __xdata *` points into xdata.
                default: into = pointerInto(*word).value_or(into); break;
            }
        }
        // Counts the families that exclude one another. The int words are kept apart, as `signed`
        // or `unsigned` alone also makes an int.
        const int kinds = (chars > 0) + (floats > 0) + (voids > 0) + (bools > 0) + (structs > 0);
        const bool integerWords = shorts + ints + longs > 0 || isSigned || isUnsigned;
        // `unsigned char` passes, since char is exempt from the ban on integer words beside
        // another kind. `long double` fails by that ban, `short long` by its own test, and `const`
        // alone because it names no type.
        if (chars > 1 || shorts > 1 || ints > 1 || longs > 2 || floats > 1 || voids > 1 || bools > 1 || structs > 1 ||
            kinds > 1 || (isSigned && isUnsigned) || (shorts && longs) || (kinds == 1 && chars == 0 && integerWords) ||
            (chars && (shorts || ints || longs)) || (kinds == 0 && !integerWords))
            return bad();
        type.isSigned = !isUnsigned;
        if (chars) {
            type.base = BaseType::Char;
            type.size = 1;
            type.isSigned = isSigned;  // SDCC's plain char is unsigned
        } else if (floats) {
            type.base = BaseType::Float;
            type.size = 4;
        } else if (voids) {
            type.base = BaseType::Void;
            type.size = 0;
        } else if (bools) {
            type.base = BaseType::Bool;
            type.size = 1;
        } else if (structs) {
            type.base = BaseType::Struct;
            // The size depends on the program's layouts, which the parser does not have; the
            // evaluator's cast works it out.
            type.size = 0;
        } else {
            // A long long is the base Int with 8 bytes, the same form integerType gives it;
            // `short` and `int` are both 2 bytes.
            type.base = longs == 1 ? BaseType::Long : BaseType::Int;
            type.size = longs == 2 ? 8 : longs == 1 ? 4 : 2;
        }
        // Each star points into the space named before it; the chain lists the outermost first.
        std::vector<DeclaratorKind> stars;
        while (isSymbol("*")) {
            ++at_;
            stars.push_back(into);
            // A named space holds for one star, so in `char __xdata **` the second star is generic
            // again.
            into = DeclaratorKind::GenericPointer;
            while (const std::optional<TypeWord> word = typeWord(peek())) {
                // After a star only qualifiers and spaces may follow. A space after the last star
                // is read but goes into no pointer.
                if (*word != TypeWord::Qualifier && !pointerInto(*word)) return bad();
                ++at_;
                into = pointerInto(*word).value_or(into);
            }
        }
        // The last star written is the outermost pointer: `char __xdata * __code *` collects
        // xdata, code and is stored as code, xdata, a code pointer to an xdata pointer.
        type.pointers.assign(stars.rbegin(), stars.rend());
        return true;
    }

    // Not changed after the constructor, so the references that peek returns stay good while at_
    // moves on.
    std::vector<Token> tokens_;
    std::size_t at_ = 0;
    Expression out_;
    std::vector<int> depths_;
    // The unary calls and parentheses now open, not the depth of the tree, which depths_ holds.
    int nesting_ = 0;
};

}  // namespace

// Negate and Subtract are separate operators that share a sign, so searching both tables by
// operator finds the right text for either.
std::string_view operatorText(Operator op) {
    for (const UnaryOperator& u : unaryOperators)
        if (u.op == op) return u.text;
    for (const BinaryOperator& b : binaryOperators)
        if (b.op == op) return b.text;
    return "?";
}

Expression parseExpression(std::string_view text) {
    // Tested before the text is split into tokens; 4096 characters still pass.
    if (text.size() > longestExpression) {
        Expression e;
        e.error = concat({"the expression is longer than ", std::to_string(longestExpression), " characters"});
        return e;
    }
    return Parser(text).run();
}

}  // namespace tarno

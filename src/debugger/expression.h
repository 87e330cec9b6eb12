#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "symbols/program_symbols.h"

// A C expression as a debugger takes it, parsed into a tree: the program's
// names (`count`, `util.c:counter`, `bump.calls`), members, elements,
// pointers, casts to the program's types, C's integer operators, literals,
// the registers and the memories (`xdata[0x100]`). Whatever the text, the
// parser gives a tree or an error with its column, and the tree's depth is
// bounded so that no expression can exhaust the stack that evaluates it.
namespace tarno {

enum class Operator : uint8_t {
    // Unary.
    Negate,
    Plus,
    Not,
    Complement,
    Dereference,
    AddressOf,
    // Binary.
    Multiply,
    Divide,
    Remainder,
    Add,
    Subtract,
    ShiftLeft,
    ShiftRight,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Equal,
    NotEqual,
    BitAnd,
    BitXor,
    BitOr,
    LogicalAnd,
    LogicalOr,
};

// How an operator is written, for messages.
std::string_view operatorText(Operator op);

enum class NodeKind : uint8_t {
    Number,  // an integer or character literal
    Name,    // a name of the program or a register, as written
    Memory,  // `xdata[i]`, `[i]`: a byte of a memory
    Member,  // a.b
    Arrow,   // a->b
    Index,   // a[i]
    Unary,
    Binary,
    Cast,
};

// A type a cast names: `unsigned char`, `struct point __xdata *`.
struct CastType {
    BaseType base = BaseType::Int;
    bool isSigned = true;
    uint32_t size = 2;   // of the base
    std::string tag;     // struct or union
    std::vector<DeclaratorKind> pointers;  // outermost first, as a type chain lists them
};

struct Node {
    NodeKind kind = NodeKind::Number;
    Operator op = Operator::Add;
    int32_t left = -1;   // the operand, the object of a member, the array of an index
    int32_t right = -1;  // the second operand, the index
    std::string text;    // Name: the name; Member, Arrow: the member; Memory: the memory's word
    uint64_t number = 0;
    uint8_t numberSize = 2;  // a literal's type by C's rules: int, unsigned int, long ...
    bool numberSigned = true;
    CastType cast;
    uint32_t column = 0;  // where it begins in the text, from 1
};

struct Expression {
    std::vector<Node> nodes;
    int32_t root = -1;
    std::string error;  // empty when the text parsed
    bool ok() const { return error.empty(); }
};

// The deepest tree an expression may make, and the longest text read.
inline constexpr int deepestExpression = 200;
inline constexpr std::size_t longestExpression = 4096;

Expression parseExpression(std::string_view text);

}  // namespace tarno

/*
 * Answers questions about a ParsedType, which is a base type with a chain of declarators, the
 * outermost at the front, and builds such types for computed values. The predicates look at the
 * front declarator, or at the base when the chain is empty. pointerTo, elementOf and targetOf make
 * a new type by adding or dropping the front. A size is either stored in the type or worked out by
 * sizeOf from the base up through the chain, with struct layouts found by module and tag. typeName
 * walks the chain from the front to spell the type in C.
 */
#include "debugger/c_types.h"

#include <algorithm>

#include "debugger/concat.h"

namespace tarno {
namespace {

// Sizes past any memory are kept from growing without end (an array of
// arrays a file claims); nothing reads more than 64 KiB of them.
constexpr uint64_t largestSize = 0x1000000;

// The trailing blank lets typeName put the star straight after the space; a generic pointer takes
// the default and shows a bare star.
std::string pointerSpace(DeclaratorKind kind) {
    switch (kind) {
        case DeclaratorKind::CodePointer: return "__code ";
        case DeclaratorKind::XdataPointer: return "__xdata ";
        case DeclaratorKind::DataPointer: return "__data ";
        case DeclaratorKind::PdataPointer: return "__pdata ";
        case DeclaratorKind::IdataPointer: return "__idata ";
        default: return "";
    }
}

std::string baseName(const ProgramSymbols& symbols, std::string_view module, const ParsedType& type) {
    const std::string sign = type.isSigned ? "" : "unsigned ";
    switch (type.base) {
        case BaseType::Void: return "void";
        case BaseType::Char: return type.isSigned ? "signed char" : "unsigned char";
        // A long long shares the Int base and is told by its 8 bytes, but only without
        // declarators: an `int [4]` has 8 bytes too and must still read as int.
        case BaseType::Int: return sign + (type.declarators.empty() && type.size == 8 ? "long long" : "int");
        case BaseType::Long: return sign + "long";
        case BaseType::Float: return "float";
        case BaseType::Bool: return "_Bool";
        case BaseType::Struct: {
            const StructType* layout = findStruct(symbols, module, type.structName);
            return (layout && isUnion(*layout) ? "union " : "struct ") + type.structName;
        }
        case BaseType::Bit:
            // An unsigned one-bit field at bit 0 takes this branch as well; the same field at bit
            // 3 reads "unsigned int : 1".
            if (type.bitWidth == 1 && type.bitStart == 0 && !type.isSigned) return "__bit";
            return (type.isSigned ? "int : " : "unsigned int : ") + std::to_string(type.bitWidth);
        case BaseType::Sbit: return "__sbit";
        case BaseType::Unknown: break;
    }
    return "type not known";
}

}  // namespace

const StructType* findStruct(const ProgramSymbols& symbols, std::string_view module, std::string_view tag) {
    const StructType* other = nullptr;
    for (const StructType& s : symbols.structs) {
        if (s.name != tag) continue;
        if (s.module == module) return &s;
        // Kept rather than returned, as the module's own struct may come later in the list.
        if (!other) other = &s;
    }
    return other;
}

uint32_t structSize(const StructType& layout) {
    uint64_t end = 0;
    // The sum is made in 64 bits so that a large offset cannot wrap before the clamp. Taking the
    // furthest end also fits unions: members of 2 and 4 bytes at offset 0 give 4. A layout with no
    // members gives 0.
    for (const StructMember& m : layout.members) end = std::max<uint64_t>(end, uint64_t{m.offset} + m.type.size);
    return static_cast<uint32_t>(std::min(end, largestSize));
}

bool isUnion(const StructType& layout) {
    return layout.members.size() > 1 &&
           std::ranges::all_of(layout.members, [](const StructMember& m) { return m.offset == 0; });
}

// The default also answers 1 for Array and Function, so sizeOf sorts those two out before it asks.
std::size_t pointerBytes(DeclaratorKind kind) {
    switch (kind) {
        case DeclaratorKind::GenericPointer: return 3;
        case DeclaratorKind::CodePointer:
        case DeclaratorKind::XdataPointer: return 2;
        default: return 1;
    }
}

bool isPointerKind(DeclaratorKind kind) { return kind != DeclaratorKind::Array && kind != DeclaratorKind::Function; }

bool isPointer(const ParsedType& t) { return !t.declarators.empty() && isPointerKind(t.declarators.front().kind); }
bool isArray(const ParsedType& t) { return !t.declarators.empty() && t.declarators.front().kind == DeclaratorKind::Array; }
bool isFunction(const ParsedType& t) {
    return !t.declarators.empty() && t.declarators.front().kind == DeclaratorKind::Function;
}
bool isStruct(const ParsedType& t) { return t.declarators.empty() && t.base == BaseType::Struct; }
bool isFloat(const ParsedType& t) { return t.declarators.empty() && t.base == BaseType::Float; }

bool isInteger(const ParsedType& t) {
    // A pointer to int has the base Int as well, so the chain must be empty before the base means
    // anything.
    if (!t.known || !t.declarators.empty()) return false;
    switch (t.base) {
        case BaseType::Char:
        case BaseType::Int:
        case BaseType::Long:
        case BaseType::Bool:
        case BaseType::Bit:
        case BaseType::Sbit: return true;
        default: return false;
    }
}

ParsedType integerType(uint32_t size, bool isSigned) {
    ParsedType t;
    t.known = true;
    t.size = size;
    t.isSigned = isSigned;
    // Int stands for both 2 and 8 bytes; the size field keeps them apart.
    t.base = size == 1 ? BaseType::Char : size == 4 ? BaseType::Long : BaseType::Int;
    return t;
}

ParsedType floatType() {
    ParsedType t;
    t.known = true;
    t.size = 4;
    t.isSigned = true;
    t.base = BaseType::Float;
    return t;
}

ParsedType pointerTo(DeclaratorKind kind, const ParsedType& target) {
    ParsedType t = target;
    t.known = true;
    t.declarators.insert(t.declarators.begin(), Declarator{kind, 0});
    // This overwrites the target's own size, which is why targetOf has to work it out again.
    t.size = static_cast<uint32_t>(pointerBytes(kind));
    return t;
}

ParsedType elementOf(const ParsedType& array) {
    // The chain must not be empty, as front() and erase() need an element.
    ParsedType element = array;
    element.declarators.erase(element.declarators.begin());
    const uint32_t count = array.declarators.front().count;
    // Dividing the stored size keeps what sizeOf would lose: a `long long [3]` of 24 bytes gives
    // 8, where sizeOf would say 2. A count of 0 gives size 0 instead of a division by zero.
    element.size = count == 0 ? 0 : array.size / count;
    return element;
}

uint32_t sizeOf(const ProgramSymbols& symbols, std::string_view module, const ParsedType& type) {
    // Stays 0 for void, an unknown base and a struct whose layout is not found.
    uint64_t size = 0;
    switch (type.base) {
        case BaseType::Char:
        case BaseType::Bool:
        case BaseType::Bit:
        case BaseType::Sbit: size = 1; break;
        // SDCC writes a long long as `SI` too, told apart only by the chain's
        // size: behind a pointer, where the size is the pointer's, it reads as an int.
        case BaseType::Int: size = 2; break;
        case BaseType::Long:
        case BaseType::Float: size = 4; break;
        case BaseType::Struct:
            if (const StructType* layout = findStruct(symbols, module, type.structName)) size = structSize(*layout);
            break;
        default: break;
    }
    // Inside out: the last declarator is the nearest to the base.
    for (auto d = type.declarators.rbegin(); d != type.declarators.rend(); ++d) {
        // For a generic pointer to `int [4]` the size runs 2, 8, 3: a pointer replaces the size of
        // what lies behind it. Clamping at each step keeps the next product small.
        if (d->kind == DeclaratorKind::Array) size = std::min(size * d->count, largestSize);
        else if (d->kind == DeclaratorKind::Function) size = 0;
        else size = pointerBytes(d->kind);
    }
    return static_cast<uint32_t>(size);
}

ParsedType targetOf(const ProgramSymbols& symbols, std::string_view module, const ParsedType& pointer) {
    ParsedType target = pointer;
    target.declarators.erase(target.declarators.begin());
    target.size = sizeOf(symbols, module, target);
    return target;
}

std::string typeName(const ProgramSymbols& symbols, std::string_view module, const ParsedType& type) {
    if (!type.known) return "type not known";
    // The declarators from the name outwards, C's way: `(*)[4]`, `*[2]`.
    std::string declarator;
    bool afterPointer = false;
    for (const Declarator& d : type.declarators) {
        if (isPointerKind(d.kind)) {
            declarator = concat({pointerSpace(d.kind), "*", declarator});
            afterPointer = true;
            continue;
        }
        // Brackets bind tighter than the star in C. Pointer then array of 4 over int goes "*",
        // "(*)", "(*)[4]"; array of 2 then pointer goes "[2]", "*[2]" and needs no parentheses.
        if (afterPointer) declarator = concat({"(", declarator, ")"});
        if (d.kind == DeclaratorKind::Array) {
            declarator += '[';
            declarator += std::to_string(d.count);
            declarator += ']';
        } else {
            declarator += "()";
        }
        afterPointer = false;
    }
    const std::string base = baseName(symbols, module, type);
    return declarator.empty() ? base : concat({base, " ", declarator});
}

std::string aTypeName(const ProgramSymbols& symbols, std::string_view module, const ParsedType& type) {
    const std::string name = typeName(symbols, module, type);
    const bool vowel = !name.empty() && std::string_view("aeiou").find(name.front()) != std::string_view::npos;
    return (vowel ? "an " : "a ") + name;
}

}  // namespace tarno

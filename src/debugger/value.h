#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/state.h"
#include "debugger/location.h"
#include "symbols/program_symbols.h"

// A C value of the loaded program: its type, where it lives, and its bytes
// as they were read. A struct, a union or an array is a tree whose children
// are its members or elements, each a value of its own with its own place;
// a pointer is followed to the value it points to. A value that cannot be
// had says why, and so does an error: neither is ever thrown.
namespace tarno {

enum class ValueState : uint8_t {
    Known,
    NotKnown,  // what the symbols leave open: no address, optimised away
    Error,     // what the expression asks cannot be done
};

struct Value {
    ValueState state = ValueState::Known;
    std::string message;  // why, for NotKnown and Error
    ParsedType type;
    std::string module;  // whose struct tags the type names
    Location where;      // Space::None for a value computed from others
    std::vector<uint8_t> bytes;  // least significant first; fewer than the type's size where memory ends

    bool known() const { return state == ValueState::Known; }
};

Value errorValue(std::string message);
Value notKnownValue(std::string message);
// The value of a type that lives at a location, read from the machine now.
Value valueAt(const Machine& m, ParsedType type, std::string module, const Location& where);
// A value of a type computed from others, its bytes given.
Value computedValue(ParsedType type, std::string module, std::vector<uint8_t> bytes);

// The values a value is made of, at most `most` of them.
struct Child {
    std::string name;  // a member's name, or an element's "[3]"
    Value value;
};
struct Children {
    std::vector<Child> items;
    bool cut = false;      // more elements than the bytes read hold, or than `most`
    std::string problem;   // "length not known", "layout not known"
};
Children childrenOf(const ProgramSymbols& symbols, const Value& value, std::size_t most);

// a.b: a member of a struct or union.
Value memberOf(const ProgramSymbols& symbols, const Value& value, std::string_view member);
// a[i] of an array; past the elements the array's memory is read on, as C reads it.
Value elementAt(const Machine& m, const Value& array, int64_t index);
// *p: the value a pointer points to, read from the space it points into.
Value pointedTo(const Machine& m, const ProgramSymbols& symbols, const Value& pointer);
// &v: a pointer to the value, of the kind that reaches its space.
Value addressOf(const Value& value);
// An array as a pointer to its first element, as C takes it in arithmetic.
Value decayed(const Value& value);

// A pointer's address and the space it reaches; false when it reaches none
// (a generic pointer's tag that names no space, a function pointer's target).
struct PointerTarget {
    Space space = Space::None;
    uint32_t address = 0;
};
bool pointerTarget(const Machine& m, const Value& pointer, PointerTarget& target, std::string& problem);
// The bytes of a pointer of a kind to an address of a space (a generic one's tag from the space).
std::vector<uint8_t> pointerBytesTo(DeclaratorKind kind, Space space, uint32_t address);

}  // namespace tarno

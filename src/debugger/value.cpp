/*
 * Reads typed values out of the machine and takes them apart the way C's operators do. valueAt
 * copies the bytes of a location once, and members and elements are cut from that copy, while
 * following a pointer or indexing past an array reads the machine anew. Failures travel as values:
 * an operator given a value that is not known hands it back unchanged, so the first reason reaches
 * the end of an expression. Pointers are both decoded to a space and address and built from them,
 * and the two directions must agree on the tags of generic pointers.
 */
#include "debugger/value.h"

#include <algorithm>
#include <utility>

#include "cpu/sfr_addresses.h"
#include "cpu/sfr_peek.h"
#include "debugger/c_types.h"
#include "debugger/concat.h"

namespace tarno {
namespace {

// A value is read whole up to the size of the largest memory; a type that
// claims more (a file that lies) shows what those bytes hold.
constexpr uint32_t mostBytesRead = 0x10000;

std::string indexText(int64_t index) { return concat({"[", std::to_string(index), "]"}); }

// The caller must have checked that offset + size lies within the parent's bytes: the copy below
// makes no check of its own. The child keeps the parent's module, because its own struct tag is
// looked up there in turn.
Value childValue(const Value& parent, const ParsedType& type, uint32_t offset) {
    Value child;
    child.type = type;
    child.module = parent.module;
    const uint32_t size = type.size;
    // A computed parent lives nowhere, so its child gets bytes but no place.
    if (parent.where.space != Space::None) child.where = partOf(parent.where, offset, size);
    // Only a plain bit takes the bit position; a nonzero where.bitWidth is what later makes
    // addressOf refuse it.
    if (type.declarators.empty() && type.base == BaseType::Bit) {
        child.where.bitStart = type.bitStart;
        child.where.bitWidth = type.bitWidth;
    }
    child.bytes.assign(parent.bytes.begin() + offset, parent.bytes.begin() + offset + size);
    return child;
}

// A member that the bytes read hold, else not known.
Value memberValue(const Value& parent, const StructMember& member) {
    // The sum is made in 64 bits so that a huge offset from the file cannot wrap round to a small
    // end and pass the test.
    const uint64_t end = uint64_t{member.offset} + member.type.size;
    if (member.type.size == 0 || end > parent.bytes.size())
        return notKnownValue(concat({"the layout puts ", member.name, " outside the value"}));
    return childValue(parent, member.type, member.offset);
}

// Callers ask isMemory first, so the default is not meant as an answer for a value that lives in
// no memory.
DeclaratorKind pointerKindFor(Space space) {
    switch (space) {
        case Space::Data: return DeclaratorKind::DataPointer;
        case Space::Idata: return DeclaratorKind::IdataPointer;
        case Space::Pdata: return DeclaratorKind::PdataPointer;
        case Space::Code: return DeclaratorKind::CodePointer;
        default: return DeclaratorKind::XdataPointer;
    }
}

std::string noAddress(const Value& v) {
    // A bit field can lie in ordinary memory, where the space alone would give the wrong reason,
    // so it is tested first.
    if (v.where.bitWidth != 0) return "cannot take the address of a bit field";
    switch (v.where.space) {
        case Space::Sfr: return "cannot take the address of an SFR";
        case Space::Registers: return "cannot take the address of a register";
        case Space::Bit: return "cannot take the address of a bit";
        case Space::Pc: return "cannot take the address of the PC";
        default: return "cannot take the address of a value that is in no memory";
    }
}

}  // namespace

Value errorValue(std::string message) {
    Value v;
    v.state = ValueState::Error;
    v.message = std::move(message);
    return v;
}

Value notKnownValue(std::string message) {
    Value v;
    v.state = ValueState::NotKnown;
    v.message = std::move(message);
    return v;
}

Value valueAt(const Machine& m, ParsedType type, std::string module, const Location& where) {
    Value v;
    v.type = std::move(type);
    v.module = std::move(module);
    v.where = where;
    // A bit's location keeps the size it came with. For the rest the size comes from v.type, since
    // `type` has been moved from by now. A type that claims 0x20000 bytes is read as 0x10000, so
    // code using the bytes must check bytes.size(), not type.size.
    if (v.where.space != Space::Bit) v.where.size = std::min(v.type.size, mostBytesRead);
    v.bytes = readLocation(m, v.where);
    return v;
}

// `where` keeps its default, Space::None, which is why such a value has no address to take.
Value computedValue(ParsedType type, std::string module, std::vector<uint8_t> bytes) {
    Value v;
    v.type = std::move(type);
    v.module = std::move(module);
    v.bytes = std::move(bytes);
    return v;
}

Children childrenOf(const ProgramSymbols& symbols, const Value& value, std::size_t most) {
    Children out;
    // A value that is not known has no children and sets no problem; a scalar ends the same way
    // further down.
    if (!value.known() || !value.type.known) return out;
    if (isArray(value.type)) {
        const uint32_t count = value.type.declarators.front().count;
        if (count == 0) {
            out.problem = "length not known";
            return out;
        }
        const ParsedType element = elementOf(value.type);
        if (element.size == 0) {
            out.problem = "element size not known";
            return out;
        }
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t at = uint64_t{i} * element.size;
            // Stops before an element that is only partly held. With 10 elements of 2 bytes and 7
            // bytes read, elements 0 to 2 are listed, and element 3 would end at 8, so the list is
            // cut. Exactly `most` elements are not a cut, as the loop ends first.
            if (at + element.size > value.bytes.size() || out.items.size() >= most) {
                out.cut = true;
                break;
            }
            out.items.push_back({indexText(i), childValue(value, element, static_cast<uint32_t>(at))});
        }
        return out;
    }
    if (!isStruct(value.type)) return out;
    const StructType* layout = findStruct(symbols, value.module, value.type.structName);
    if (!layout) {
        out.problem = "layout not known";
        return out;
    }
    for (const StructMember& member : layout->members) {
        if (out.items.size() >= most) {
            out.cut = true;
            break;
        }
        // A member outside the bytes stays in the list as a value that is not known; only `most`
        // cuts a struct short.
        out.items.push_back({member.name, memberValue(value, member)});
    }
    return out;
}

Value memberOf(const ProgramSymbols& symbols, const Value& value, std::string_view member) {
    if (!value.known()) return value;
    if (!isStruct(value.type))
        return errorValue(concat({".", member, " needs a struct or union, not ", aTypeName(symbols, value.module, value.type)}));
    const StructType* layout = findStruct(symbols, value.module, value.type.structName);
    const std::string name = typeName(symbols, value.module, value.type);
    if (!layout) return errorValue(concat({"the layout of ", name, " is not known"}));
    for (const StructMember& m : layout->members)
        if (m.name == member) return memberValue(value, m);
    return errorValue(concat({name, " has no member ", member}));
}

Value elementAt(const Machine& m, const Value& array, int64_t index) {
    if (!array.known()) return array;
    const ParsedType element = elementOf(array.type);
    if (element.size == 0) return notKnownValue("the size of the elements is not known");
    const uint32_t count = array.type.declarators.front().count;
    // A negative index wraps here: -1 with elements of 2 bytes gives 2^64 - 2, and adding the size
    // gives 0, which would pass the size test below. The test of index >= 0 is what keeps it away
    // from the array's bytes.
    const uint64_t at = static_cast<uint64_t>(index) * element.size;
    if (index >= 0 && static_cast<uint64_t>(index) < count && at + element.size <= array.bytes.size())
        return childValue(array, element, static_cast<uint32_t>(at));
    // C reads on past the end (an `extern char x[]` has no length at all).
    if (!isMemory(array.where.space))
        return errorValue(concat({indexText(index), " is past the ", std::to_string(count),
                                  " elements, and no memory holds more"}));
    // Reached for an index outside the count, and also for one inside it whose bytes were not
    // read. The element comes from the machine as it is now, not from the array's copy.
    return valueAt(m, element, array.module, partOf(array.where, static_cast<uint32_t>(at), element.size));
}

// The pointer's type must have a declarator, as front() is taken unchecked. `target` is written
// only on success and `problem` only on failure.
bool pointerTarget(const Machine& m, const Value& pointer, PointerTarget& target, std::string& problem) {
    const DeclaratorKind kind = pointer.type.declarators.front().kind;
    // Everything below indexes the bytes without a check and relies on this one, including the tag
    // in bytes[2].
    if (pointer.bytes.size() < pointerBytes(kind)) {
        problem = "the pointer is not known";
        return false;
    }
    const uint8_t low = pointer.bytes[0];
    const uint32_t word = pointer.bytes.size() >= 2 ? uint32_t{pointer.bytes[1]} << 8 | low : low;
    // MOVX @R0 takes the page from P2, SDCC's __XPAGE on the 8051.
    const uint32_t page = uint32_t{peekSfr(m, sfr::P2)} << 8;
    switch (kind) {
        case DeclaratorKind::GenericPointer:
            switch (pointer.bytes[2]) {
                case 0x00: target = {Space::Xdata, word}; return true;
                case 0x40: target = {Space::Idata, low}; return true;
                // The pointer holds only the low byte: with P2 at 0x12 and a low byte of 0x34 the
                // target is 0x1234, and it moves when P2 changes.
                case 0x60: target = {Space::Pdata, page | low}; return true;
                case 0x80: target = {Space::Code, word}; return true;
                default: break;
            }
            problem = "the generic pointer's tag 0x";
            problem += "0123456789ABCDEF"[pointer.bytes[2] >> 4];
            problem += "0123456789ABCDEF"[pointer.bytes[2] & 15];
            problem += " names no memory";
            return false;
        case DeclaratorKind::CodePointer: target = {Space::Code, word}; return true;
        case DeclaratorKind::XdataPointer: target = {Space::Xdata, word}; return true;
        case DeclaratorKind::DataPointer: target = {Space::Data, low}; return true;
        case DeclaratorKind::IdataPointer: target = {Space::Idata, low}; return true;
        case DeclaratorKind::PdataPointer: target = {Space::Pdata, page | low}; return true;
        default: break;
    }
    problem = "not a pointer";
    return false;
}

Value pointedTo(const Machine& m, const ProgramSymbols& symbols, const Value& pointer) {
    if (!pointer.known()) return pointer;
    // C reads *array as array[0].
    if (isArray(pointer.type)) return elementAt(m, pointer, 0);
    if (!isPointer(pointer.type))
        return errorValue(concat({"cannot dereference ", aTypeName(symbols, pointer.module, pointer.type)}));
    const ParsedType target = targetOf(symbols, pointer.module, pointer.type);
    if (isFunction(target)) return errorValue("cannot dereference a pointer to a function");
    // Only void itself is refused: the target of a `void **` still has a declarator and is read as
    // a pointer.
    if (target.declarators.empty() && target.base == BaseType::Void)
        return errorValue("cannot dereference a pointer to void");
    if (target.size == 0)
        return errorValue(concat({"the size of ", typeName(symbols, pointer.module, target), " is not known"}));
    PointerTarget to;
    std::string problem;
    if (!pointerTarget(m, pointer, to, problem)) return errorValue(problem);
    // The location is given no size, because valueAt sets it from the type.
    return valueAt(m, target, pointer.module, Location{.space = to.space, .address = to.address});
}

std::vector<uint8_t> pointerBytesTo(DeclaratorKind kind, Space space, uint32_t address) {
    const auto low = static_cast<uint8_t>(address);
    const auto high = static_cast<uint8_t>(address >> 8);
    switch (kind) {
        case DeclaratorKind::GenericPointer:
            switch (space) {
                case Space::Data:
                // Data and idata share one tag, so an address in data comes back from
                // pointerTarget as idata.
                case Space::Idata: return {low, 0x00, 0x40};
                // The page is dropped, since pointerTarget takes it from P2 again when the pointer
                // is followed.
                case Space::Pdata: return {low, 0x00, 0x60};
                case Space::Code: return {low, high, 0x80};
                default: return {low, high, 0x00};
            }
        case DeclaratorKind::CodePointer:
        case DeclaratorKind::XdataPointer: return {low, high};
        default: return {low};
    }
}

Value addressOf(const Value& value) {
    if (!value.known()) return value;
    // The bit width is tested as well as the space, because a pointer holds a byte address and has
    // no room for a bit position.
    if (!isMemory(value.where.space) || value.where.bitWidth != 0) return errorValue(noAddress(value));
    const DeclaratorKind kind = pointerKindFor(value.where.space);
    return computedValue(pointerTo(kind, value.type), value.module,
                         pointerBytesTo(kind, value.where.space, value.where.address));
}

Value decayed(const Value& value) {
    if (!value.known() || !isArray(value.type)) return value;
    if (!isMemory(value.where.space)) return errorValue("the array is in no memory");
    // The address is the same as addressOf gives, but the type points to an element, so arithmetic
    // steps by elements and not by whole arrays.
    const DeclaratorKind kind = pointerKindFor(value.where.space);
    return computedValue(pointerTo(kind, elementOf(value.type)), value.module,
                         pointerBytesTo(kind, value.where.space, value.where.address));
}

}  // namespace tarno

/*
 * Evaluates C operators and casts on values held as typed bytes, with the target's 2-byte int
 * rather than the host's. scalarOf turns a Value into a Scalar, the operand kinds choose pointer,
 * float or integer arithmetic, and the result is packed into bytes again with its type. Integers
 * are worked in 64 unsigned bits and cut to their size at the end, so they wrap as on the target.
 * Nothing is thrown here: a refused operation yields an error value, and an operand that is not
 * known is passed on unchanged, so the first error reaches the end of an expression.
 */
#include "debugger/c_arithmetic.h"

#include <cmath>
#include <cstring>

#include "debugger/c_types.h"
#include "debugger/concat.h"
#include "debugger/integer_bytes.h"

namespace tarno {
namespace {

enum class Kind : uint8_t { Integer, Float, Pointer };

// A number as the operators take it.
struct Scalar {
    // Decides which fields count: f for a Float, whose bits stay 0, and bits for the other two.
    Kind kind = Kind::Integer;
    uint64_t bits = 0;  // Integer: extended to 64 bits by its signedness; Pointer: its bytes as a number
    // In bytes. The default is the target's int, the size that promotions and truth values use as
    // well.
    uint32_t size = 2;
    bool isSigned = true;
    float f = 0;
};

// Cuts bits to size bytes and extends them again, which keeps the rule that Scalar::bits is a full
// 64-bit number. With size 1, 0x180 is cut to 0x80, which is 128 unsigned and -128 signed. Eight
// bytes return early because a shift by 64 would be undefined.
uint64_t normalized(uint64_t bits, uint32_t size, bool isSigned) {
    if (size >= 8) return bits;
    bits &= (uint64_t{1} << (size * 8)) - 1;
    return isSigned ? static_cast<uint64_t>(signExtended(bits, size)) : bits;
}

// Gives nullopt for whatever has no single number: an unknown value or type, an array, a struct,
// or a value with fewer bytes than its type needs. The callers turn that into their own error.
// Arrays are not decayed here, so a caller that wants one taken as a pointer must decay it first.
std::optional<Scalar> scalarOf(const Value& v) {
    if (!v.known() || !v.type.known) return std::nullopt;
    Scalar s;
    if (isPointer(v.type)) {
        const std::size_t size = pointerBytes(v.type.declarators.front().kind);
        if (v.bytes.size() < size) return std::nullopt;
        s.kind = Kind::Pointer;
        // A generic pointer's three bytes become one number, with the address in the low 16 bits
        // and the tag above them.
        s.bits = littleEndian(std::span(v.bytes).first(size));
        s.size = static_cast<uint32_t>(size);
        s.isSigned = false;
        return s;
    }
    if (!v.type.declarators.empty()) return std::nullopt;
    switch (v.type.base) {
        case BaseType::Char:
        case BaseType::Int:
        case BaseType::Long:
            if (v.type.size == 0 || v.type.size > 8 || v.bytes.size() < v.type.size) return std::nullopt;
            s.size = v.type.size;
            s.isSigned = v.type.isSigned;
            s.bits = normalized(littleEndian(std::span(v.bytes).first(s.size)), s.size, s.isSigned);
            return s;
        case BaseType::Bool:
            if (v.bytes.empty()) return std::nullopt;
            // Any nonzero byte counts as 1, so that arithmetic on a Bool sees just 0 or 1.
            s.bits = v.bytes[0] != 0;
            s.size = 1;
            return s;
        case BaseType::Bit:
        case BaseType::Sbit: {
            const bool sbit = v.type.base == BaseType::Sbit;
            const unsigned width = sbit ? 1 : v.type.bitWidth;
            // An Sbit is taken from bit 0 with width 1, whatever its type's bit position says; a
            // Bit field comes from its own position and width.
            const std::optional<uint64_t> field = fieldBits(v.bytes, sbit ? 0 : v.type.bitStart, width);
            if (!field) return std::nullopt;
            s.isSigned = v.type.isSigned && !sbit;
            s.bits = s.isSigned ? static_cast<uint64_t>(signedField(*field, width)) : *field;
            // A field as wide as an int and unsigned stays unsigned; narrower ones fit an int.
            s.size = width > 16 ? 4 : 2;
            // An unsigned field turns signed when its size has a bit to spare: 15 bits give a
            // signed 2-byte number, 16 bits an unsigned one, and 17 bits a signed 4-byte one.
            s.isSigned = s.isSigned || width < s.size * 8;
            return s;
        }
        case BaseType::Float:
            if (v.bytes.size() < 4) return std::nullopt;
            s.kind = Kind::Float;
            {
                const auto raw = static_cast<uint32_t>(littleEndian(std::span(v.bytes).first(4)));
                // The bytes are the float's own representation, so they are copied and not
                // converted as a number.
                std::memcpy(&s.f, &raw, sizeof s.f);
            }
            return s;
        default: return std::nullopt;
    }
}

// C's integer promotions: what is narrower than an int becomes one.
Scalar promoted(Scalar s) {
    // The bits need no change: they are already extended, and each one-byte value fits a signed
    // int. An unsigned char 0xFF stays 255.
    if (s.kind == Kind::Integer && s.size < 2) {
        s.size = 2;
        s.isSigned = true;
    }
    return s;
}

// Widening keeps the value, since the bits were extended by the old signedness; only then does the
// new one apply. A 2-byte -1 converted to 4 unsigned bytes is 0xFFFFFFFF, while an unsigned 0xFFFF
// stays 0xFFFF.
Scalar converted(Scalar s, uint32_t size, bool isSigned) {
    s.bits = normalized(s.bits, size, isSigned);
    s.size = size;
    s.isSigned = isSigned;
    return s;
}

// Signed bits must pass through int64_t, or -1 would become a float near 1.8e19.
float floatOf(const Scalar& s) {
    if (s.kind == Kind::Float) return s.f;
    return s.isSigned ? static_cast<float>(static_cast<int64_t>(s.bits)) : static_cast<float>(s.bits);
}

Value floatValue(float f) {
    uint32_t raw;
    std::memcpy(&raw, &f, sizeof raw);
    return computedValue(floatType(), "", littleEndianBytes(raw, 4));
}

// As in C, a truth value is an int, so it can be used in further arithmetic.
Value truthValue(bool t) { return integerValue(t ? 1 : 0, 2, true); }

std::string valueTypeName(const ProgramSymbols& symbols, const Value& v) {
    return aTypeName(symbols, v.module, v.type);
}

Value notFor(const ProgramSymbols& symbols, Operator op, const Value& left, const Value& right) {
    return errorValue(concat({"cannot apply ", operatorText(op), " to ", valueTypeName(symbols, left), " and ",
                              valueTypeName(symbols, right)}));
}

bool isComparison(Operator op) {
    switch (op) {
        case Operator::Less:
        case Operator::LessEqual:
        case Operator::Greater:
        case Operator::GreaterEqual:
        case Operator::Equal:
        case Operator::NotEqual: return true;
        default: return false;
    }
}

// Call it only after isComparison: any operator not listed is taken as NotEqual.
template <class T>
bool compared(Operator op, T a, T b) {
    switch (op) {
        case Operator::Less: return a < b;
        case Operator::LessEqual: return a <= b;
        case Operator::Greater: return a > b;
        case Operator::GreaterEqual: return a >= b;
        case Operator::Equal: return a == b;
        default: return a != b;
    }
}

// The bytes of what a pointer points to, for its steps: void's are bytes, as GCC counts them.
std::optional<uint32_t> stepOf(const ProgramSymbols& symbols, const Value& pointer) {
    const ParsedType target = targetOf(symbols, pointer.module, pointer.type);
    // A function has no size to step by, and a target of size 0 is one whose size is not known;
    // both leave the pointer without arithmetic.
    if (isFunction(target)) return std::nullopt;
    if (target.declarators.empty() && target.base == BaseType::Void) return 1;
    if (target.size == 0) return std::nullopt;
    return target.size;
}

// A pointer moved by a number of steps, within its address's width; a generic one keeps its tag.
Value movedPointer(const Value& pointer, const Scalar& p, int64_t steps, uint32_t step) {
    const std::size_t size = pointerBytes(pointer.type.declarators.front().kind);
    const uint64_t addressMask = size == 1 ? 0xFF : 0xFFFF;
    // A negative step count works through unsigned wrapping: one step back from address 0 with a
    // step of 2 gives 0xFFFE. The mask also keeps a carry out of the tag, which is put back from
    // the old pointer below.
    const uint64_t address = (p.bits + static_cast<uint64_t>(steps) * step) & addressMask;
    std::vector<uint8_t> bytes = littleEndianBytes(address, size);
    if (size == 3) bytes[2] = static_cast<uint8_t>(p.bits >> 16);
    return computedValue(pointer.type, pointer.module, std::move(bytes));
}

// Needs at least one operand to be a pointer, as binaryOperation sees to. Comparisons come first
// and use the whole unsigned number, so a generic pointer's tag takes part in them.
Value pointerOperation(const ProgramSymbols& symbols, Operator op, const Value& left, const Scalar& l,
                       const Value& right, const Scalar& r) {
    if (isComparison(op) && l.kind != Kind::Float && r.kind != Kind::Float) return truthValue(compared(op, l.bits, r.bits));
    const bool leftPointer = l.kind == Kind::Pointer;
    const Scalar& number = leftPointer ? r : l;
    const Value& pointer = leftPointer ? left : right;
    const Scalar& p = leftPointer ? l : r;
    // A number may stand on either side of a plus, but only to the right of a minus. With two
    // pointers, number is itself a pointer, so this branch is passed over and the subtraction
    // below gets its turn.
    if ((op == Operator::Add || (op == Operator::Subtract && leftPointer)) && number.kind == Kind::Integer) {
        const std::optional<uint32_t> step = stepOf(symbols, pointer);
        if (!step)
            return errorValue(concat({"cannot step ", valueTypeName(symbols, pointer),
                                      ": the size of what it points to is not known"}));
        const auto steps = static_cast<int64_t>(number.bits);
        return movedPointer(pointer, p, op == Operator::Add ? steps : -steps, *step);
    }
    if (op == Operator::Subtract && l.kind == Kind::Pointer && r.kind == Kind::Pointer) {
        const std::optional<uint32_t> step = stepOf(symbols, left);
        // The two targets need equal sizes, not the same type; otherwise a count of elements would
        // have no meaning.
        if (!step || step != stepOf(symbols, right)) return notFor(symbols, op, left, right);
        const uint64_t mask = l.size == 1 ? 0xFF : 0xFFFF;
        // The mask leaves the tags out of the distance. For 4-byte elements, 0x0010 minus 0x0020
        // is -16 bytes, hence -4 elements.
        const int64_t bytes = static_cast<int64_t>(l.bits & mask) - static_cast<int64_t>(r.bits & mask);
        return integerValue(static_cast<uint64_t>(bytes / static_cast<int64_t>(*step)), 2, true);
    }
    return notFor(symbols, op, left, right);
}

// Both operands are brought to float first, so an integer may stand on either side. Remainder,
// shifts and bit operators are refused by the default case.
Value floatOperation(const ProgramSymbols& symbols, Operator op, const Value& left, const Scalar& l,
                     const Value& right, const Scalar& r) {
    const float a = floatOf(l), b = floatOf(r);
    if (isComparison(op)) return truthValue(compared(op, a, b));
    switch (op) {
        case Operator::Add: return floatValue(a + b);
        case Operator::Subtract: return floatValue(a - b);
        case Operator::Multiply: return floatValue(a * b);
        // A zero divisor is not an error here, unlike in integerOperation; on an IEEE host it
        // gives an infinity or a NaN.
        case Operator::Divide: return floatValue(a / b);
        default: return notFor(symbols, op, left, right);
    }
}

Value shifted(const ProgramSymbols& symbols, Operator op, const Scalar& l, const Scalar& r) {
    // Capping an unsigned count at 1000 keeps a huge one from turning negative in the cast, and
    // 1000 is still beyond the widest operand, 64 bits.
    const int64_t count = r.isSigned ? static_cast<int64_t>(r.bits) : static_cast<int64_t>(std::min<uint64_t>(r.bits, 1000));
    // This must come before the shifts, since the host leaves a negative or too large count
    // undefined. For an int the counts 0 to 15 pass.
    if (count < 0 || count >= static_cast<int64_t>(l.size * 8))
        return errorValue(concat({"the shift count ", std::to_string(count), " is out of range for ",
                                  aTypeName(symbols, "", integerType(l.size, l.isSigned))}));
    // Bits shifted out above the operand's size are dropped by integerValue. To the right, a
    // signed operand goes through int64_t to bring in copies of its sign: -8 >> 1 is -4.
    const uint64_t bits = op == Operator::ShiftLeft ? l.bits << count
                          : l.isSigned             ? static_cast<uint64_t>(static_cast<int64_t>(l.bits) >> count)
                                                   : l.bits >> count;
    return integerValue(bits, l.size, l.isSigned);
}

Value integerOperation(const ProgramSymbols& symbols, Operator op, Scalar l, Scalar r) {
    l = promoted(l);
    r = promoted(r);
    // Shifts leave before the common type is formed, because their result has the promoted left
    // operand's type whatever the count's type is.
    if (op == Operator::ShiftLeft || op == Operator::ShiftRight) return shifted(symbols, op, l, r);
    // The usual arithmetic conversions: the wider type, unsigned where both are as wide.
    const uint32_t size = std::max(l.size, r.size);
    const bool isSigned = l.size == r.size ? l.isSigned && r.isSigned : (l.size > r.size ? l.isSigned : r.isSigned);
    // Both sides must be converted before comparing or dividing. An int -1 against an unsigned 1
    // becomes 0xFFFF, so -1 < 1 is false there, as in C.
    l = converted(l, size, isSigned);
    r = converted(r, size, isSigned);
    if (isComparison(op))
        return truthValue(isSigned ? compared(op, static_cast<int64_t>(l.bits), static_cast<int64_t>(r.bits))
                                   : compared(op, l.bits, r.bits));
    switch (op) {
        // The unsigned 64-bit sum cannot overflow in the undefined way; keeping its low bytes
        // gives the wrap. For ints, 32767 + 1 leaves 0x8000, which reads as -32768.
        case Operator::Add: return integerValue(l.bits + r.bits, size, isSigned);
        case Operator::Subtract: return integerValue(l.bits - r.bits, size, isSigned);
        case Operator::Multiply: return integerValue(l.bits * r.bits, size, isSigned);
        case Operator::BitAnd: return integerValue(l.bits & r.bits, size, isSigned);
        case Operator::BitOr: return integerValue(l.bits | r.bits, size, isSigned);
        case Operator::BitXor: return integerValue(l.bits ^ r.bits, size, isSigned);
        case Operator::Divide:
        case Operator::Remainder: {
            // Tested before either division, since a zero divisor is undefined on the host for
            // both signednesses.
            if (normalized(r.bits, size, false) == 0) return errorValue("division by zero");
            const bool divide = op == Operator::Divide;
            if (!isSigned) return integerValue(divide ? l.bits / r.bits : l.bits % r.bits, size, false);
            const auto a = static_cast<int64_t>(l.bits), b = static_cast<int64_t>(r.bits);
            // The least value over -1 is itself again in two's complement, with nothing left over.
            if (b == -1) return integerValue(divide ? 0 - l.bits : 0, size, true);
            // The host's division truncates toward zero: -7 / 2 is -3 and -7 % 2 is -1.
            return integerValue(static_cast<uint64_t>(divide ? a / b : a % b), size, true);
        }
        default: return errorValue("not an integer operator");
    }
}

// A generic pointer must be sorted out by the caller, for the default would call it Xdata.
Space spaceOfPointer(DeclaratorKind kind) {
    switch (kind) {
        case DeclaratorKind::DataPointer: return Space::Data;
        case DeclaratorKind::IdataPointer: return Space::Idata;
        case DeclaratorKind::PdataPointer: return Space::Pdata;
        case DeclaratorKind::CodePointer: return Space::Code;
        default: return Space::Xdata;
    }
}

}  // namespace

// Keeps the low size bytes of bits, so callers may pass 64-bit results with leftovers above the
// type.
Value integerValue(uint64_t bits, uint32_t size, bool isSigned) {
    return computedValue(integerType(size, isSigned), "", littleEndianBytes(bits, size));
}

// Pointers and floats give nullopt rather than a converted number. An unsigned 8-byte value from
// 2^63 up comes out negative.
std::optional<int64_t> integerOf(const Value& value) {
    const std::optional<Scalar> s = scalarOf(value);
    if (!s || s->kind != Kind::Integer) return std::nullopt;
    return static_cast<int64_t>(s->bits);
}

// Here nullopt means that the value has no truth, which is not the same as false. A float is
// compared as a number, so -0.0 is false and a NaN is true.
std::optional<bool> truthOf(const Value& value) {
    const std::optional<Scalar> s = scalarOf(value);
    if (!s) return std::nullopt;
    return s->kind == Kind::Float ? s->f != 0 : s->bits != 0;
}

Value unaryOperation(const ProgramSymbols& symbols, Operator op, const Value& operand) {
    if (!operand.known()) return operand;
    const std::optional<Scalar> s = scalarOf(operand);
    const auto refused = [&] {
        return errorValue(concat({"cannot apply ", operatorText(op), " to ", valueTypeName(symbols, operand)}));
    };
    if (!s) return refused();
    // Not is handled before the refusals below because it is the one unary operator that a pointer
    // accepts.
    if (op == Operator::Not) return truthValue(s->kind == Kind::Float ? s->f == 0 : s->bits == 0);
    if (s->kind == Kind::Pointer || (s->kind == Kind::Float && op == Operator::Complement)) return refused();
    if (s->kind == Kind::Float) return floatValue(op == Operator::Negate ? -s->f : s->f);
    // Promotion comes before the operator and shows in the result: the complement of an unsigned
    // char 0x0F is the int 0xFFF0, not the byte 0xF0.
    const Scalar p = promoted(*s);
    switch (op) {
        case Operator::Negate: return integerValue(0 - p.bits, p.size, p.isSigned);
        case Operator::Complement: return integerValue(~p.bits, p.size, p.isSigned);
        // Any other operator leaves the number as it is, merely promoted.
        default: return integerValue(p.bits, p.size, p.isSigned);
    }
}

// The left operand's error wins when neither is known. Arrays are refused here unless the caller
// has decayed them.
Value binaryOperation(const ProgramSymbols& symbols, Operator op, const Value& left, const Value& right) {
    if (!left.known()) return left;
    if (!right.known()) return right;
    const std::optional<Scalar> l = scalarOf(left), r = scalarOf(right);
    if (!l || !r) return notFor(symbols, op, left, right);
    // Pointers are tested before floats, so that a pointer with a float is refused by
    // pointerOperation instead of being computed as a float.
    if (l->kind == Kind::Pointer || r->kind == Kind::Pointer) return pointerOperation(symbols, op, left, *l, right, *r);
    if (l->kind == Kind::Float || r->kind == Kind::Float) return floatOperation(symbols, op, left, *l, right, *r);
    return integerOperation(symbols, op, *l, *r);
}

Value castTo(const ProgramSymbols& symbols, const Value& value, const ParsedType& type, std::string module) {
    if (!value.known()) return value;
    const Value v = decayed(value);
    // Decaying may itself end in a value that is not known, so the test is repeated.
    if (!v.known()) return v;
    const bool noScalar = !type.known || isStruct(type) || isArray(type) || isFunction(type) ||
                          (type.declarators.empty() && type.base == BaseType::Void);
    if (noScalar) return errorValue(concat({"cannot cast to ", aTypeName(symbols, module, type)}));
    const std::optional<Scalar> s = scalarOf(v);
    if (!s)
        return errorValue(concat({"cannot cast ", valueTypeName(symbols, v), " to ", typeName(symbols, module, type)}));
    if (isPointer(type)) {
        const DeclaratorKind kind = type.declarators.front().kind;
        const std::size_t size = pointerBytes(kind);
        if (s->kind == Kind::Float) return errorValue("cannot cast a float to a pointer");
        // An integer or a wider pointer loses its upper bytes: 0x12345 becomes 0x2345 in a 2-byte
        // pointer, and a generic pointer sheds its tag. An integer cast to a generic pointer
        // supplies the tag from its third byte.
        std::vector<uint8_t> bytes = littleEndianBytes(s->bits, size);
        if (s->kind == Kind::Pointer) {
            const DeclaratorKind from = v.type.declarators.front().kind;
            // A generic pointer from one into a space takes that space's tag.
            if (from != DeclaratorKind::GenericPointer && kind == DeclaratorKind::GenericPointer)
                bytes = pointerBytesTo(kind, spaceOfPointer(from), static_cast<uint32_t>(s->bits));
        }
        return computedValue(type, std::move(module), std::move(bytes));
    }
    if (isFloat(type)) {
        if (s->kind == Kind::Pointer) return errorValue("cannot cast a pointer to a float");
        Value f = floatValue(floatOf(*s));
        // The requested type replaces the plain float type, so the result carries the type that
        // was asked for.
        f.type = type;
        return f;
    }
    // Bool must come before the integer path, as it goes by truth and not by the low byte: 256 and
    // 0.5 both become 1, where cutting would give 0.
    if (type.base == BaseType::Bool)
        return computedValue(type, std::move(module), {static_cast<uint8_t>(truthOf(v).value_or(false) ? 1 : 0)});
    uint64_t bits = s->bits;
    if (s->kind == Kind::Float) {
        // C leaves a float outside the integer's range undefined; a debugger says so.
        const double f = std::trunc(static_cast<double>(s->f));
        // The bounds lie just inside the ranges of int64_t and uint64_t, so the conversion below
        // is defined on the host. They say nothing of the target type's own range.
        if (!std::isfinite(f) || f < -9.2e18 || f > 1.8e19)
            return errorValue(concat({"the float does not fit ", aTypeName(symbols, module, type)}));
        // Negative numbers go through int64_t, since a direct conversion to unsigned is undefined:
        // -1.5 is truncated to -1 and becomes all ones.
        bits = f < 0 ? static_cast<uint64_t>(static_cast<int64_t>(f)) : static_cast<uint64_t>(f);
    }
    const uint32_t size = std::min<uint32_t>(type.size, 8);
    // Narrowing keeps the low bytes, so 0x1234 cast to one byte is 0x34.
    Value result = integerValue(bits, size, type.isSigned);
    result.type = type;
    return result;
}

}  // namespace tarno

/*
 * Turns a variable of the loaded program into text, settling first where its bytes lie and then
 * what they mean. Bits are read and shown on their own by bitOf. Everything else goes through
 * bytesOf, which copies the bytes from registers, a stack frame or a memory space, or gives the
 * reason it cannot. valueOfBytes then hands the copy to Formatter, whose value, array and
 * structure call one another down the type. That second half sees only bytes and symbols, not the
 * machine.
 */
#include "views/variable_value.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "cpu/sfr_addresses.h"
#include "cpu/sfr_peek.h"

namespace tarno {
namespace {

// A variable is read whole, up to the size of the largest memory; a type
// that claims more (a file that lies) shows what those bytes hold.
constexpr std::size_t mostBytesRead = 0x10000;
// Struct layouts come from the file: one that holds itself must not recurse without end.
constexpr int deepestNesting = 6;

// digits is a least width, filled with zeros: 0x2A with 4 digits reads 0x002A.
std::string hexText(uint64_t value, int digits) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(value));
    return text;
}

// Works down from the highest byte, so 34 12 gives 0x1234. Bytes past the eighth are left out, as
// the result cannot hold them.
uint64_t littleEndian(const uint8_t* bytes, std::size_t count) {
    uint64_t value = 0;
    for (std::size_t i = std::min<std::size_t>(count, 8); i-- > 0;) value = value << 8 | bytes[i];
    return value;
}

// Flipping the sign bit and subtracting it carries the sign upwards: for one byte FE, FE ^ 80 =
// 7E, and 7E - 80 = -2. Eight bytes already fill the result, and a count of 0 has no sign bit to
// shift to.
int64_t signExtended(uint64_t value, std::size_t count) {
    if (count == 0 || count >= 8) return static_cast<int64_t>(value);
    const uint64_t sign = uint64_t{1} << (count * 8 - 1);
    return static_cast<int64_t>((value ^ sign) - sign);
}

// The hexadecimal part shows the raw bytes, two digits for each, even when the decimal is
// negative: FE FF signed reads "-2 (0xFFFE)".
std::string integerText(const uint8_t* bytes, std::size_t count, bool isSigned) {
    const uint64_t raw = littleEndian(bytes, count);
    const std::string decimal = isSigned ? std::to_string(signExtended(raw, count)) : std::to_string(raw);
    return decimal + " (" + hexText(raw, static_cast<int>(count * 2)) + ")";
}

// Printable ASCII shows its character, anything else its hexadecimal form: 41 reads "65 'A'", 0A
// reads "10 (0x0A)".
std::string charText(uint8_t byte, bool isSigned) {
    const std::string decimal =
        isSigned ? std::to_string(static_cast<int8_t>(byte)) : std::to_string(static_cast<unsigned>(byte));
    if (byte >= 0x20 && byte < 0x7F) return decimal + " '" + static_cast<char>(byte) + "'";
    return decimal + " (" + hexText(byte, 2) + ")";
}

// Needs four bytes. They are put together as a number before the copy into the float, so the
// host's byte order does not matter: 00 00 80 3F reads "1".
std::string floatText(const uint8_t* bytes) {
    const auto raw = static_cast<uint32_t>(littleEndian(bytes, 4));
    float value;
    std::memcpy(&value, &raw, sizeof value);
    char text[40];
    std::snprintf(text, sizeof text, "%.7g", static_cast<double>(value));
    return text;
}

// Reads bytes[0] without a check for the short pointers, so the caller compares count with
// pointerBytes first. A generic pointer of 34 12 80 reads "code:0x1234"; with tag 40 only the low
// byte counts, "idata:0x34".
std::string pointerText(DeclaratorKind kind, const uint8_t* bytes, std::size_t count) {
    const auto word = static_cast<uint16_t>(littleEndian(bytes, std::min<std::size_t>(count, 2)));
    switch (kind) {
        case DeclaratorKind::GenericPointer: {
            if (count < 3) break;
            // The tag byte SDCC puts above the address.
            switch (bytes[2]) {
                case 0x00: return "xdata:" + hexText(word, 4);
                case 0x40: return "idata:" + hexText(word & 0xFF, 2);
                case 0x60: return "pdata:" + hexText(word & 0xFF, 2);
                case 0x80: return "code:" + hexText(word, 4);
                default: return hexText(word, 4) + " (tag " + hexText(bytes[2], 2) + " not known)";
            }
        }
        case DeclaratorKind::CodePointer: return "code:" + hexText(word, 4);
        case DeclaratorKind::XdataPointer: return "xdata:" + hexText(word, 4);
        case DeclaratorKind::DataPointer: return "data:" + hexText(bytes[0], 2);
        case DeclaratorKind::IdataPointer: return "idata:" + hexText(bytes[0], 2);
        case DeclaratorKind::PdataPointer: return "pdata:" + hexText(bytes[0], 2);
        default: break;
    }
    return "not known";
}

// Two modules may each have a struct of the same name: the variable's own module wins, else the
// first match found. Null when no module has one.
const StructType* findStruct(const ProgramSymbols& symbols, std::string_view module, std::string_view name) {
    const StructType* other = nullptr;
    for (const StructType& s : symbols.structs) {
        if (s.name != name) continue;
        if (s.module == module) return &s;
        if (!other) other = &s;
    }
    return other;
}

// The default covers the one-byte data, idata and pdata pointers.
std::size_t pointerBytes(DeclaratorKind kind) {
    switch (kind) {
        case DeclaratorKind::GenericPointer: return 3;
        case DeclaratorKind::CodePointer:
        case DeclaratorKind::XdataPointer: return 2;
        default: return 1;
    }
}

// Keeps a reference and a view, so the symbols and the module's name must outlive it.
struct Formatter {
    const ProgramSymbols& symbols;
    std::string_view module;

    // The type with its first declarator taken off: an array's element.
    static ParsedType elementOf(const ParsedType& type) {
        ParsedType element = type;
        element.declarators.erase(element.declarators.begin());
        const uint32_t count = type.declarators.front().count;
        // An int a[2][3] of 12 bytes has elements of 12 / 2 = 6 bytes, still arrays of 3. A count
        // of 0 gives size 0, which array() turns away.
        element.size = count == 0 ? 0 : type.size / count;
        return element;
    }

    std::string value(const ParsedType& type, const uint8_t* bytes, std::size_t count, int depth) const {
        // Depths 0 to 6 are shown; a value nested deeper ends the recursion here.
        if (!type.known || depth > deepestNesting) return "not known";
        if (!type.declarators.empty()) {
            // The first declarator is the outermost and decides before the base type does. A
            // pointer shows its address and is not followed, so linked structs do not recurse
            // through it.
            const Declarator& first = type.declarators.front();
            if (first.kind == DeclaratorKind::Array) return array(type, bytes, count, depth);
            if (first.kind == DeclaratorKind::Function) return "a function";
            if (count < pointerBytes(first.kind)) return "not known";
            return pointerText(first.kind, bytes, count);
        }
        const std::size_t size = std::min<std::size_t>(type.size, count);
        switch (type.base) {
            case BaseType::Char:
                if (size < 1) break;
                return charText(bytes[0], type.isSigned);
            case BaseType::Int:
            case BaseType::Long:
                // An integer with bytes missing would read as a different number, so it is shown
                // whole or not at all.
                if (size < 1 || size != type.size) break;
                return integerText(bytes, size, type.isSigned);
            case BaseType::Float:
                if (size != 4) break;
                return floatText(bytes);
            case BaseType::Bool:
                if (size < 1) break;
                return bytes[0] != 0 ? "1 (true)" : "0 (false)";
            case BaseType::Bit: {
                // The field must lie inside the bytes at hand, and a width of 0 would make the
                // sign test below shift by -1.
                if (size < 1 || type.bitWidth == 0 || type.bitStart + type.bitWidth > 8 * size) break;
                const uint64_t raw = littleEndian(bytes, size) >> type.bitStart;
                // Start 2 and width 3 over byte 14 give 14 >> 2 = 5, masked with 7. A width of 64
                // has its own case because shifting by the full width is undefined.
                const uint64_t mask = type.bitWidth >= 64 ? ~uint64_t{0} : (uint64_t{1} << type.bitWidth) - 1;
                const uint64_t field = raw & mask;
                // `signed d : 4` (`SB3$4:S`): its top bit is the sign.
                if (type.isSigned && type.bitWidth < 64 && (field >> (type.bitWidth - 1)) != 0)
                    return std::to_string(static_cast<int64_t>(field | ~mask));
                return std::to_string(field);
            }
            case BaseType::Struct: return structure(type, bytes, size, depth);
            default: break;
        }
        return "not known";
    }

    std::string array(const ParsedType& type, const uint8_t* bytes, std::size_t count, int depth) const {
        const uint32_t elements = type.declarators.front().count;
        if (elements == 0) return "{} (length not known)";
        const ParsedType element = elementOf(type);
        // A size that divides to nothing is told once here instead of for each element.
        if (element.size == 0) return "not known";
        std::string text = "{";
        for (uint32_t i = 0; i < elements; ++i) {
            const std::size_t at = static_cast<std::size_t>(i) * element.size;
            // Stops before the first element that is not wholly there: three ints over four bytes
            // read two values, then ", ...}".
            if (at + element.size > count) return text + (i != 0 ? ", ...}" : "...}");
            if (i != 0) text += ", ";
            text += value(element, bytes + at, element.size, depth + 1);
        }
        return text + "}";
    }

    std::string structure(const ParsedType& type, const uint8_t* bytes, std::size_t count, int depth) const {
        const StructType* layout = findStruct(symbols, module, type.structName);
        if (!layout) return "struct " + type.structName + " (layout not known)";
        std::string text = "{";
        for (const StructMember& member : layout->members) {
            if (text.size() > 1) text += ", ";
            text += member.name + " = ";
            const std::size_t size = member.type.size;
            // The layout may come from another module's struct of that name, so each member is
            // checked against the bytes at hand. One that does not fit is "not known", and the
            // others still show.
            text += member.offset + size <= count && size > 0
                        ? value(member.type, bytes + member.offset, size, depth + 1)
                        : "not known";
        }
        return text + "}";
    }
};

// The bytes of a variable, least significant first, or why they cannot be had.
struct Bytes {
    std::vector<uint8_t> bytes;
    std::string problem;
};

uint8_t readSpace(const Machine& m, char space, uint32_t address) {
    switch (space) {
        case 'E': return m.iram[address & 0x7F];
        case 'G':
        case 'B': return m.iram[address & 0xFF];
        case 'I': return peekSfr(m, static_cast<uint8_t>(address | 0x80));
        case 'F':
        case 'P':
        case 'A': return (*m.external)[address & 0xFFFF];
        default: return (*m.program)[address & 0xFFFF];  // C, D
    }
}

Bytes bytesOf(const Machine& m, const ProgramSymbols& symbols, const Variable& v) {
    const std::size_t size = std::min<std::size_t>(v.type.size, mostBytesRead);
    Bytes out;
    if (v.inRegisters) {
        if (v.registers.empty()) return {{}, "optimised away"};
        // rN of the bank the code runs in.
        const uint8_t bank = m.cpu.psw & 0x18;
        // PSW's bank bits already equal the bank's first address: 10 selects bank 2, whose r7 is
        // at 17. The count of registers, not the type's size, sets how many bytes come back.
        for (uint8_t r : v.registers) out.bytes.push_back(m.iram[(bank + (r & 7)) & 0xFF]);
        return out;
    }
    if (v.onStack || v.space == 'A' || v.space == 'B') {
        const bool external = v.space == 'A';
        // The linker's symbols give the address of the frame pointer; its value is read from
        // internal RAM below.
        const auto frame = external ? symbols.linker.externalFramePointer : symbols.linker.framePointer;
        if (!frame)
            return {{}, external ? "the frame pointer _bpx has no address: no map or NoICE file beside the symbols"
                                 : "the frame pointer _bp has no address: no map or NoICE file beside the symbols"};
        const uint8_t bp = m.iram[*frame & 0x7F];
        for (std::size_t i = 0; i < size; ++i) {
            // The sum wraps at 8 bits like the pointer itself: a frame at 20 with offset -3 starts
            // at 1D.
            const auto low = static_cast<uint8_t>(bp + v.stackOffset + static_cast<int32_t>(i));
            // pdata: the page P2 selects for MOVX @Ri.
            out.bytes.push_back(external ? (*m.external)[static_cast<uint16_t>(peekSfr(m, sfr::P2) << 8 | low)]
                                         : m.iram[low]);
        }
        return out;
    }
    if (!v.address) return {{}, "no address in the symbol file"};
    // Without this check an unknown space would fall to readSpace's default and show program
    // memory as the value.
    switch (v.space) {
        case 'C': case 'D': case 'E': case 'F': case 'G': case 'I': case 'P': break;
        default: return {{}, "its space is not known"};
    }
    // For an SFR pair listed as CDCC, byte 0 comes from CC and byte 1 from CD; other spaces use
    // consecutive addresses.
    for (std::size_t i = 0; i < size; ++i) {
        // An __sfr16/__sfr32 lists one SFR per byte, least significant last in the address.
        const uint32_t address = v.space == 'I' ? (*v.address >> (8 * i)) & 0xFF : *v.address + static_cast<uint32_t>(i);
        out.bytes.push_back(readSpace(m, v.space, address));
    }
    return out;
}

// A __bit or an sbit: one bit of the bit-addressable bytes or of an SFR.
std::optional<int> bitOf(const Machine& m, const Variable& v) {
    if (!v.address) return std::nullopt;
    const uint32_t bit = *v.address;
    if (v.space == 'H') {
        if (bit > 0x7F) return std::nullopt;
        // Bit 0B is bit 3 of byte 21.
        return (m.iram[0x20 + bit / 8] >> (bit % 8)) & 1;
    }
    if (bit < 0x80 || bit > 0xFF) return std::nullopt;
    // SFR bit addresses hold the byte in their upper five bits: D7 is bit 7 of D0.
    return (peekSfr(m, static_cast<uint8_t>(bit & 0xF8)) >> (bit & 7)) & 1;
}

}  // namespace

std::string valueOfBytes(const ProgramSymbols& symbols, std::string_view module, const ParsedType& type,
                         const uint8_t* bytes, std::size_t count) {
    return Formatter{symbols, module}.value(type, bytes, count, 0);
}

std::string variableText(const Machine& m, const ProgramSymbols& symbols, const Variable& v) {
    return variableText(m, symbols, v, v.scope == SymbolScope::Local ? v.function + "." + v.name : v.name);
}

std::string variableText(const Machine& m, const ProgramSymbols& symbols, const Variable& v, std::string_view shownAs) {
    const std::string name(shownAs);
    // Comes before the type check and bytesOf: a bit in these spaces can be shown without a known
    // type, and bytesOf would refuse its space.
    if (v.space == 'H' || v.space == 'J' || (v.type.known && v.type.base == BaseType::Sbit)) {
        const auto bit = bitOf(m, v);
        return bit ? name + " = " + std::to_string(*bit) : name + ": not known (no bit address in the symbol file)";
    }
    if (!v.type.known) return name + ": not known (no type in the symbol file)";
    const Bytes read = bytesOf(m, symbols, v);
    if (!read.problem.empty()) return name + ": not known (" + read.problem + ")";
    // Passes the count of bytes really read, which can be less than the type claims.
    return name + " = " + valueOfBytes(symbols, v.module, v.type, read.bytes.data(), read.bytes.size());
}

// A single match is shown alone; with no candidates the problem is the whole answer. Otherwise the
// reason leads the list, as in "why: a = 1; b = 2".
std::string foundText(const Machine& m, const ProgramSymbols& symbols, const FoundVariable& found) {
    if (found.variable)
        return found.shownAs.empty() ? variableText(m, symbols, *found.variable)
                                     : variableText(m, symbols, *found.variable, found.shownAs);
    if (found.candidates.empty()) return found.problem;
    std::string text = found.why + ":";
    for (std::size_t i = 0; i < found.candidates.size(); ++i) {
        const VariableCandidate& c = found.candidates[i];
        text += i == 0 ? " " : "; ";
        text += variableText(m, symbols, *c.variable, c.label);
    }
    return text;
}

}  // namespace tarno

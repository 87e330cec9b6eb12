/*
 * Turns a value's type and bytes into one line of text. The Renderer walks down through arrays and
 * structs, handing each part its own slice of the bytes, and asks leafText for whatever is
 * neither; shownLeaf then decides whether the hexadecimal goes beside the C form. It works from
 * the symbols and the bytes alone and does not read the machine. Types and layouts come from a
 * file that may be wrong, so slices are checked against the bytes held, and both depth and length
 * are bounded.
 */
#include "debugger/value_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "debugger/c_types.h"
#include "debugger/integer_bytes.h"

namespace tarno {
namespace {

// Struct layouts come from the file: one that holds itself must not recurse without end.
constexpr int deepestNesting = 6;
// A value's text stops here: a file's union of unions of large arrays could
// otherwise ask for more text than any memory holds.
constexpr std::size_t mostText = 1 << 20;

// `digits` is a least width, padded with zeros: 0x1F7 with 4 digits gives 0x01F7. The buffer has
// room for the 16 digits of a full 64-bit value.
std::string hexText(uint64_t value, int digits) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(value));
    return text;
}

// The bytes must be as many as pointerBytes gives for the kind, which leafText sees to; the tag
// and the low byte are indexed unchecked.
std::string pointerText(DeclaratorKind kind, std::span<const uint8_t> bytes) {
    const auto word = static_cast<uint16_t>(littleEndian(bytes.first(std::min<std::size_t>(bytes.size(), 2))));
    switch (kind) {
        case DeclaratorKind::GenericPointer:
            // The tag byte SDCC puts above the address.
            switch (bytes[2]) {
                case 0x00: return "xdata:" + hexText(word, 4);
                case 0x40: return "idata:" + hexText(word & 0xFF, 2);
                // Only the low byte is shown: the page comes from P2, which is not among the
                // pointer's bytes.
                case 0x60: return "pdata:" + hexText(word & 0xFF, 2);
                case 0x80: return "code:" + hexText(word, 4);
                default: return hexText(word, 4) + " (tag " + hexText(bytes[2], 2) + " not known)";
            }
        case DeclaratorKind::CodePointer: return "code:" + hexText(word, 4);
        case DeclaratorKind::XdataPointer: return "xdata:" + hexText(word, 4);
        case DeclaratorKind::DataPointer: return "data:" + hexText(bytes[0], 2);
        case DeclaratorKind::IdataPointer: return "idata:" + hexText(bytes[0], 2);
        case DeclaratorKind::PdataPointer: return "pdata:" + hexText(bytes[0], 2);
        default: return "not known";
    }
}

std::optional<LeafText> bitText(const ParsedType& type, std::span<const uint8_t> bytes) {
    const unsigned width = type.base == BaseType::Sbit ? 1 : type.bitWidth;
    const std::optional<uint64_t> field = fieldBits(bytes, type.base == BaseType::Sbit ? 0 : type.bitStart, width);
    if (!field) return std::nullopt;
    // The digits are rounded up to whole nibbles, so a field of 5 bits gets 2. A signed field of 4
    // bits holding 13 reads as -3 with 0xD beside it.
    const std::string hex = hexText(*field, static_cast<int>((width + 3) / 4));
    // `signed d : 4` (`SB3$4:S`): its top bit is the sign.
    if (type.isSigned) return LeafText{std::to_string(signedField(*field, width)), hex};
    return LeafText{std::to_string(*field), hex};
}

struct Renderer {
    const ProgramSymbols& symbols;
    std::string_view module;
    std::string out;

    // Once true it stays true, as text is only ever appended.
    bool full() const { return out.size() >= mostText; }

    void put(std::string_view text) {
        if (full()) return;
        // Cuts the text to the room left, then marks the end. The dots are added once, because the
        // next call finds the text full and returns; the result is at most 3 characters longer
        // than mostText.
        out.append(text.substr(0, mostText - out.size()));
        if (full()) out += "...";
    }

    void value(const ParsedType& type, std::span<const uint8_t> bytes, int depth) {
        if (full()) return;
        // The outermost value has depth 0, so parts down to depth 6 are shown and those at depth 7
        // are not.
        if (!type.known || depth > deepestNesting) return put("not known");
        if (isArray(type)) return array(type, bytes, depth);
        // The slice is cut to the struct's own size, so a member whose offset lies beyond it shows
        // as not known instead of showing bytes that follow the struct.
        if (isStruct(type)) return structure(type, bytes.first(std::min<std::size_t>(type.size, bytes.size())), depth);
        const std::optional<LeafText> leaf = leafText(type, bytes);
        put(leaf ? shownLeaf(type, *leaf) : "not known");
    }

    void array(const ParsedType& type, std::span<const uint8_t> bytes, int depth) {
        const uint32_t elements = type.declarators.front().count;
        if (elements == 0) return put("{} (length not known)");
        const ParsedType element = elementOf(type);
        if (element.size == 0) return put("not known");
        put("{");
        // The test of full() ends the loop early; without it a count in the billions would go on
        // turning with nothing more to add.
        for (uint32_t i = 0; i < elements && !full(); ++i) {
            const uint64_t at = uint64_t{i} * element.size;
            // The bytes end before this element does. The dots stand for the rest, and the comma
            // is left out when no element came before.
            if (at + element.size > bytes.size()) return put(i != 0 ? ", ...}" : "...}");
            if (i != 0) put(", ");
            value(element, bytes.subspan(static_cast<std::size_t>(at), element.size), depth + 1);
        }
        put("}");
    }

    void structure(const ParsedType& type, std::span<const uint8_t> bytes, int depth) {
        const StructType* layout = findStruct(symbols, module, type.structName);
        if (!layout) return put("struct " + type.structName + " (layout not known)");
        put("{");
        bool first = true;
        for (const StructMember& member : layout->members) {
            if (full()) break;
            if (!first) put(", ");
            first = false;
            put(member.name);
            put(" = ");
            const std::size_t size = member.type.size;
            // The offset is widened before the sum so that it cannot wrap, and subspan needs a
            // range that lies inside the bytes.
            if (size > 0 && uint64_t{member.offset} + size <= bytes.size())
                value(member.type, bytes.subspan(member.offset, size), depth + 1);
            else
                put("not known");
        }
        put("}");
    }
};

}  // namespace

std::optional<LeafText> leafText(const ParsedType& type, std::span<const uint8_t> bytes) {
    if (!type.known) return std::nullopt;
    if (!type.declarators.empty()) {
        // The first declarator is the outermost: an array of pointers is an array here and has no
        // leaf text, while a pointer to an array is a pointer.
        const DeclaratorKind kind = type.declarators.front().kind;
        if (kind == DeclaratorKind::Function) return LeafText{"a function", ""};
        if (kind == DeclaratorKind::Array || bytes.size() < pointerBytes(kind)) return std::nullopt;
        // Bytes past the pointer's own are ignored. A generic pointer held as 34 12 00 gives
        // `xdata:0x1234` and the hexadecimal 0x001234, tag included.
        const auto held = bytes.first(pointerBytes(kind));
        return LeafText{pointerText(kind, held), hexText(littleEndian(held), static_cast<int>(held.size() * 2))};
    }
    const std::size_t size = std::min<std::size_t>(type.size, bytes.size());
    switch (type.base) {
        case BaseType::Char: {
            if (size < 1) break;
            const uint8_t byte = bytes[0];
            // The byte 0xC8 is -56 when signed and 200 when not; the hexadecimal is 0xC8 for both.
            std::string c = type.isSigned ? std::to_string(static_cast<int8_t>(byte)) : std::to_string(byte);
            if (byte >= 0x20 && byte < 0x7F) c += std::string(" '") + static_cast<char>(byte) + "'";
            return LeafText{c, hexText(byte, 2)};
        }
        case BaseType::Int:
        case BaseType::Long: {
            // A part of an integer would read as a different number, so it gives no text at all.
            // The bytes FD FF of a signed int give -3 and 0xFFFD.
            if (size < 1 || size != type.size) break;
            const uint64_t raw = littleEndian(bytes.first(size));
            return LeafText{type.isSigned ? std::to_string(signExtended(raw, size)) : std::to_string(raw),
                            hexText(raw, static_cast<int>(size * 2))};
        }
        case BaseType::Float: {
            if (size != 4) break;
            const auto raw = static_cast<uint32_t>(littleEndian(bytes.first(4)));
            float value;
            // Copying the bits is the defined way to read them as a float: 0x3FC00000 becomes 1.5.
            std::memcpy(&value, &raw, sizeof value);
            char text[40];
            std::snprintf(text, sizeof text, "%.7g", static_cast<double>(value));
            return LeafText{text, hexText(raw, 8)};
        }
        case BaseType::Bool:
            if (size < 1) break;
            // Any byte but 0 counts as true, and the hexadecimal still tells which one it was.
            return LeafText{bytes[0] != 0 ? "1 (true)" : "0 (false)", hexText(bytes[0], 2)};
        case BaseType::Bit:
        case BaseType::Sbit: return bitText(type, bytes.first(size));
        default: break;
    }
    return std::nullopt;
}

std::string shownLeaf(const ParsedType& type, const LeafText& text) {
    const bool integer = type.declarators.empty() &&
                         (type.base == BaseType::Int || type.base == BaseType::Long || type.base == BaseType::Char);
    // A character shows itself; others their bits.
    if (!integer || text.hex.empty() || text.c.ends_with('\'')) return text.c;
    return text.c + " (" + text.hex + ")";
}

std::string shownText(const ProgramSymbols& symbols, std::string_view module, const ParsedType& type,
                      std::span<const uint8_t> bytes) {
    Renderer r{symbols, module, {}};
    r.value(type, bytes, 0);
    // A member of a local object is not moved by a plain return, and the text can be a megabyte
    // long.
    return std::move(r.out);
}

std::string shownText(const ProgramSymbols& symbols, const Value& value) {
    // Only the type and bytes are used: the message of a value that is not known has to be shown
    // by the caller.
    return shownText(symbols, value.module, value.type, value.bytes);
}

}  // namespace tarno

/*
 * Finds where a variable lives, reads its value from the machine and turns it into text. Bit
 * variables take a path of their own; the others first get a home in registers, a stack frame,
 * SFRs or memory, and are then read there by their type. When a step lacks what it needs, its
 * reason travels on as a not-known value, and the text functions print that reason in place of a
 * value.
 */
#include "debugger/variable_value.h"

#include <optional>

#include "cpu/sfr_addresses.h"
#include "cpu/sfr_peek.h"
#include "debugger/value_text.h"

namespace tarno {
namespace {

// Where a variable of a space letter lives, for the spaces that are memory.
std::optional<Space> memorySpace(char letter) {
    switch (letter) {
        case 'C':
        case 'D': return Space::Code;
        case 'E': return Space::Data;
        case 'F': return Space::Xdata;
        case 'G': return Space::Idata;
        case 'P': return Space::Pdata;
        // Letters without a plain memory space end up here; homeOf deals with stack and SFR
        // letters before it asks, so for it an empty result means an unknown space.
        default: return std::nullopt;
    }
}

bool isBitVariable(const Variable& v) {
    // The letters H and J decide even when the type is unknown; an sbit type decides whatever the
    // letter.
    return v.space == 'H' || v.space == 'J' || (v.type.known && v.type.base == BaseType::Sbit);
}

// A __bit or an sbit: one bit of the bit-addressable bytes or of an SFR.
Value bitVariable(const Machine& m, const Variable& v) {
    // Space H takes bit addresses 00-7F, and everything else that reaches here must lie in 80-FF,
    // the bits of SFRs.
    const bool fits = v.address && (v.space == 'H' ? *v.address <= 0x7F : *v.address >= 0x80 && *v.address <= 0xFF);
    if (!fits) return notKnownValue("no bit address in the symbol file");
    ParsedType type = v.type;
    // A missing type, or one that is not a plain bit or sbit, is replaced by a one-bit type, so
    // the bit can still be shown.
    if (!type.known || !type.declarators.empty() || (type.base != BaseType::Bit && type.base != BaseType::Sbit)) {
        type = ParsedType{};
        type.known = true;
        type.base = BaseType::Bit;
        type.bitWidth = 1;
    }
    type.size = 1;
    Location where{.space = Space::Bit, .address = *v.address, .size = 1};
    return valueAt(m, type, v.module, where);
}

// Where a variable of the registers, the stack or memory lives, or why that is not known.
std::optional<Location> homeOf(const Machine& m, const ProgramSymbols& symbols, const Variable& v, std::string& problem) {
    Location where;
    // Registers and stack frames come before the address check because such variables are found
    // without an address of their own.
    if (v.inRegisters) {
        if (v.registers.empty()) {
            problem = "optimised away";
            return std::nullopt;
        }
        // rN of the bank the code runs in.
        const uint8_t bank = m.cpu.psw & 0x18;
        where.space = Space::Registers;
        // PSW bits 3 and 4 are already the bank number times 8: with PSW 10 hex, r7 gives 10 + 7 =
        // 17 hex, its internal RAM address.
        for (std::size_t i = 0; i < v.registers.size() && i < mostPlaces; ++i)
            where.places[i] = static_cast<uint8_t>(bank + (v.registers[i] & 7));
        where.size = static_cast<uint32_t>(std::min(v.registers.size(), mostPlaces));
        return where;
    }
    if (v.onStack || v.space == 'A' || v.space == 'B') {
        const bool external = v.space == 'A';
        const auto frame = external ? symbols.linker.externalFramePointer : symbols.linker.framePointer;
        if (!frame) {
            problem = external ? "the frame pointer _bpx has no address: no map or NoICE file beside the symbols"
                               : "the frame pointer _bp has no address: no map or NoICE file beside the symbols";
            return std::nullopt;
        }
        // The sum is cut to 8 bits, so a frame pointer of FE with offset 3 gives 01. An external
        // address therefore stays in its page: P2 of 12 hex and low byte 34 give 1234.
        const auto low = static_cast<uint8_t>(m.iram[*frame & 0x7F] + v.stackOffset);
        // The external stack is in the pdata page P2 selects for MOVX @Ri.
        where.space = external ? Space::Pdata : Space::Idata;
        where.address = external ? uint32_t{peekSfr(m, sfr::P2)} << 8 | low : low;
        return where;
    }
    if (!v.address) {
        problem = "no address in the symbol file";
        return std::nullopt;
    }
    if (v.space == 'I') {
        // An __sfr16/__sfr32 lists one SFR per byte, least significant last in the address.
        where.space = Space::Sfr;
        // Address 8C8A gives places 8A, then 8C, low byte first. Capping the index at 3 keeps the
        // shift within 24 bits.
        for (std::size_t i = 0; i < mostPlaces; ++i)
            where.places[i] = static_cast<uint8_t>(((*v.address >> (8 * std::min<std::size_t>(i, 3))) & 0xFF) | 0x80);
        return where;
    }
    const std::optional<Space> space = memorySpace(v.space);
    if (!space) {
        problem = "its space is not known";
        return std::nullopt;
    }
    where.space = *space;
    where.address = *v.address;
    return where;
}

}  // namespace

Value valueOfVariable(const Machine& m, const ProgramSymbols& symbols, const Variable& v) {
    // Must precede the type check, since bitVariable supplies a type when the symbols give none.
    if (isBitVariable(v)) return bitVariable(m, v);
    if (!v.type.known) return notKnownValue("no type in the symbol file");
    std::string problem;
    const std::optional<Location> home = homeOf(m, symbols, v, problem);
    if (!home) return notKnownValue(problem);
    if (home->space == Space::Registers) {
        // The registers the list names, whatever the type claims.
        Value value = computedValue(v.type, v.module, readLocation(m, *home));
        value.where = *home;
        return value;
    }
    return valueAt(m, v.type, v.module, *home);
}

std::string valueOfBytes(const ProgramSymbols& symbols, std::string_view module, const ParsedType& type,
                         const uint8_t* bytes, std::size_t count) {
    // The span only refers to the caller's bytes, so count of them must be readable during the
    // call.
    return shownText(symbols, module, type, std::span<const uint8_t>(bytes, count));
}

std::string variableText(const Machine& m, const ProgramSymbols& symbols, const Variable& v) {
    // A local x of main is shown as main.x, other variables by name alone.
    return variableText(m, symbols, v, v.scope == SymbolScope::Local ? v.function + "." + v.name : v.name);
}

std::string variableText(const Machine& m, const ProgramSymbols& symbols, const Variable& v, std::string_view shownAs) {
    const std::string name(shownAs);
    const Value value = valueOfVariable(m, symbols, v);
    if (!value.known()) return name + ": not known (" + value.message + ")";
    return name + " = " + shownText(symbols, value);
}

std::string foundText(const Machine& m, const ProgramSymbols& symbols, const FoundVariable& found) {
    // A single variable wins over candidates, and the problem is told only when there are neither.
    // Several candidates are joined as "why: a.c:n = 1; b.c:n = 2", so each must point to a
    // variable.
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

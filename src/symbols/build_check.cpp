#include "symbols/build_check.h"

#include <array>
#include <cstdio>

namespace tarno {

namespace {

constexpr uint8_t ret = 0x22, reti = 0x32;

std::string hex4(uint32_t value) {
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "%04X", static_cast<unsigned>(value & 0xFFFF));
    return text.data();
}

// A label of another file that stands for the function: the same function
// (of the same scope and module where both tell them), or the assembler's
// `_name`, which a map of a build without --debug has alone.
bool namesFunction(const CodeLabel& label, const CodeLabel& function) {
    if (label.name == "_" + function.name) return true;
    if (!label.isFunction || label.name != function.name || label.scope != function.scope) return false;
    return label.module.empty() || function.module.empty() || label.module == function.module;
}

// The first function that a file of the build names, never at the .cdb's
// address. A map names static functions of one name in two modules at two
// addresses: one of them is the .cdb's.
std::string placedElsewhere(std::string_view cdbName, const ProgramSymbols& symbols,
                            std::span<const BuildWitness> witnesses) {
    for (const CodeLabel* f : symbols.functions()) {
        for (const BuildWitness& w : witnesses) {
            const CodeLabel* other = nullptr;
            bool agreed = false;
            for (const CodeLabel& label : w.symbols->labels) {
                if (!namesFunction(label, *f)) continue;
                agreed |= label.address == f->address;
                if (other == nullptr) other = &label;
            }
            if (!agreed && other != nullptr)
                return std::string(cdbName) + " puts " + f->name + " at " + hex4(f->address) + ", " +
                       std::string(w.fileName) + " at " + hex4(other->address);
        }
    }
    return {};
}

bool labelled(const ProgramSymbols& symbols, std::span<const BuildWitness> witnesses, uint16_t address) {
    if (labelAt(symbols, address) != nullptr) return true;
    for (const BuildWitness& w : witnesses)
        if (labelAt(*w.symbols, address) != nullptr) return true;
    return false;
}

// A function's end is its final RET or RETI. A __naked one has none: its end
// is where the next code begins, a label, and it is not counted.
std::string endsWithoutReturn(std::string_view cdbName, const ProgramSymbols& symbols,
                              std::span<const BuildWitness> witnesses, std::span<const uint8_t> code) {
    std::size_t counted = 0;
    std::size_t returning = 0;
    const CodeLabel* first = nullptr;
    for (const CodeLabel* f : symbols.functions()) {
        if (!f->end || *f->end >= code.size()) continue;
        if (*f->end != f->address && labelled(symbols, witnesses, *f->end)) continue;
        ++counted;
        const uint8_t last = code[*f->end];
        if (last == ret || last == reti) {
            ++returning;
        } else if (first == nullptr) {
            first = f;
        }
    }
    if (counted == 0 || returning * 2 >= counted) return {};
    return "no RET at " + hex4(*first->end) + ", where " + std::string(cdbName) + " ends " + first->name;
}

}  // namespace

std::optional<uint16_t> firstDifference(std::span<const ListedBytes> listed, std::span<const uint8_t> code) {
    for (const ListedBytes& run : listed) {
        for (std::size_t i = 0; i < run.bytes.size(); ++i) {
            const std::size_t address = run.address + i;
            if (address < code.size() && code[address] != run.bytes[i]) return static_cast<uint16_t>(address);
        }
    }
    return std::nullopt;
}

std::string listingMisfit(std::string_view listingName, std::span<const ListedBytes> listed, std::span<const uint8_t> code) {
    const auto at = firstDifference(listed, code);
    return at ? std::string(listingName) + " shows other code at " + hex4(*at) : std::string();
}

std::string cdbMisfit(std::string_view cdbName, const ProgramSymbols& symbols, std::span<const BuildWitness> witnesses,
                      std::span<const uint8_t> code) {
    std::string why = placedElsewhere(cdbName, symbols, witnesses);
    if (why.empty()) why = endsWithoutReturn(cdbName, symbols, witnesses, code);
    return why;
}

}  // namespace tarno

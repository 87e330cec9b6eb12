/*
 * Looks addresses up in the program's symbols and hands the disassembler a name with an offset, or
 * nothing when no symbol fits.
 */
#include "views/symbol_names.h"

namespace tarno {

std::optional<OperandName> SymbolNamer::direct(uint8_t address) const {
    if (address >= 0x80) return std::nullopt;
    const VariablePlace place = dataVariableAt(symbols_, address);
    if (place.variable == nullptr) return std::nullopt;
    return OperandName{shownName(*place.variable), place.offset};
}

std::optional<OperandName> SymbolNamer::codeAddress(uint16_t address) const {
    const CodeLabel* label = labelAt(symbols_, address);
    if (label == nullptr) return std::nullopt;
    return OperandName{label->name, 0};
}

// The value does not say which memory it points into, so it can fit several symbols: code
// constants win, then xdata variables, then labels.
std::optional<OperandName> SymbolNamer::dataPointer(uint16_t value) const {
    if (const Variable* constant = codeConstantAt(symbols_, value)) return OperandName{shownName(*constant), 0};
    if (const Variable* variable = xdataVariableAt(symbols_, value)) return OperandName{shownName(*variable), 0};
    return codeAddress(value);
}

}  // namespace tarno

#pragma once
#include <optional>

#include "symbols/program_symbols.h"
#include "views/disassembler.h"

namespace tarno {

// A program's names for the disassembler: labels for jump and call targets,
// variables and constants for MOV DPTR,#, data variables for direct
// addresses below 80 (the SFRs keep TARNO's names).
class SymbolNamer final : public OperandNamer {
public:
    explicit SymbolNamer(const ProgramSymbols& symbols) : symbols_(symbols) {}
    std::optional<OperandName> direct(uint8_t address) const override;
    std::optional<OperandName> codeAddress(uint16_t address) const override;
    std::optional<OperandName> dataPointer(uint16_t value) const override;

private:
    const ProgramSymbols& symbols_;
};

}  // namespace tarno

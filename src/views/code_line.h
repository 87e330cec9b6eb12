#pragma once
#include <cstdint>
#include <string>

#include "cpu/state.h"
#include "symbols/program_symbols.h"

namespace tarno {

// One instruction as the code window shows it: address, up to three bytes,
// the disassembly in its 24 columns and the breakpoint mark. The batch trace
// writes the same text, so that a trace reads like the screen.
struct CodeLine {
    std::string text;
    uint8_t length;  // of the instruction, 1 to 3
};

CodeLine codeLine(const MemoryBlock& program, uint16_t address, bool marked);

// The same line with the program's names: in the disassembly, and in place
// of the bytes where a function or label begins (`00ac main:      MOV ...`).
// Still 41 columns; names that do not fit are cut and end in `~`. Without
// labelOverBytes the bytes stay and the caller shows the label apart.
CodeLine codeLine(const MemoryBlock& program, uint16_t address, bool marked, const ProgramSymbols* symbols,
                  bool labelOverBytes = true);

}  // namespace tarno

#pragma once
#include <string>

#include "symbols/program_symbols.h"
#include "views/view_context.h"

// The code window's C modes: mixed (each C line above its instructions, as
// SDCC's listing shows them) and source (the lines around the pc's line).
// Both need line records; without them the window shows the disassembly.

namespace tarno {

// The mode the window can show now: the chosen one, or the disassembly when
// there are no line records.
CodeViewMode shownCodeMode(const ViewContext& view);

// The line record that begins exactly at an address (the highest line of
// those that share it), if one does.
const CLine* lineStartingAt(const ProgramSymbols& symbols, uint16_t address);

// The 16 rows of the mixed mode from codeWindowStart; codeWindowLast is the
// last instruction drawn.
void drawMixedRows(ViewContext& view);
// Whether the pc's instruction is one of the rows the mixed mode would show
// from start.
bool mixedRowsShow(const ViewContext& view, uint16_t start, uint16_t pc);

// The source rows around the pc's line; false, with nothing drawn, when the
// pc has no line or its file cannot be read.
bool drawSourceRows(ViewContext& view);

// The window's title for its mode ("" for the disassembly), drawn in the top border.
std::string codeWindowTitle(const ViewContext& view, CodeViewMode shown, bool sourceShown);
void drawCodeWindowTitle(ViewContext& view, std::string_view title);

// One row of the mixed mode for a C line: ";27: text", cut to the window.
std::string mixedLineRow(const CLine& line, const std::vector<std::string>* text);
// One row of the source mode: line number, text, breakpoint mark.
std::string sourceRow(uint32_t number, std::string_view text, bool marked);

}  // namespace tarno

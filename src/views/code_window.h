#pragma once
#include "console/console.h"
#include "views/view_context.h"

namespace tarno {

// The code window has one line per instruction.
inline constexpr int codeWindowLines = 16;

// Redraws the 16 lines from codeWindowStart: address, the instruction's bytes,
// its disassembly and the breakpoint mark, the PC's line reversed. Records the
// last line's address in codeWindowLast.
void drawCodeWindow(ViewContext& view);

// Brings the PC into view: the window keeps its start when the PC is the
// address of one of the lines it shows, otherwise it starts at the PC; then
// it is redrawn.
void followPc(ViewContext& view);

// Foreground and background of the attribute exchanged; the option bits kept.
constexpr WindowStyle reverseAttribute(WindowStyle style) {
    return static_cast<WindowStyle>((style & 0xFF00) | ((style & 0x0F) << 4) | ((style & 0xF0) >> 4));
}

}  // namespace tarno

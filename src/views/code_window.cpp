#include "views/code_window.h"

namespace tarno {

// Until the disassembler exists the window shows no lines, so the page it
// would have drawn ends where it starts.
void drawCodeWindow(ViewContext& view) { view.positions.codeWindowLast = view.positions.codeWindowStart; }

// With no lines shown the PC is never among them.
void followPc(ViewContext& view) {
    view.positions.codeWindowStart = view.machine.cpu.pc;
    drawCodeWindow(view);
}

}  // namespace tarno

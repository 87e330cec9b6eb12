#pragma once
#include "views/view_context.h"

namespace tarno {

// Redraws the code window from codeWindowStart and records codeWindowLast.
void drawCodeWindow(ViewContext& view);

// Brings the PC into view: the window keeps its start when the PC is on one
// of the lines shown, otherwise it starts at the PC; then it is redrawn.
void followPc(ViewContext& view);

}  // namespace tarno

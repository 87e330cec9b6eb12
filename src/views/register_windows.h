#pragma once
#include "views/view_context.h"

namespace tarno {

// Redraws the register window from the stored processor state.
void drawRegisterWindow(ViewContext& view);

// Redraws the memory window's 64 bytes of internal RAM from memoryWindowStart.
void drawMemoryWindow(ViewContext& view);

// Both, register window first.
void drawRegisterWindows(ViewContext& view);

}  // namespace tarno

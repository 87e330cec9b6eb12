#pragma once
#include "views/view_context.h"

namespace tarno {

// The memory window shows internal RAM in 16 rows of 4 bytes, one row to a
// line of the window; the memory keys scroll it by a row or by the window.
inline constexpr int memoryWindowRowBytes = 4;
inline constexpr int memoryWindowRows = 16;
inline constexpr int memoryWindowBytes = memoryWindowRows * memoryWindowRowBytes;
static_assert(screenLayout[2].role == WindowRole::Memory && memoryWindowRows == screenLayout[2].height - 2,
              "a row for each line inside the memory window's border");

// Redraws the register window from the stored processor state.
void drawRegisterWindow(ViewContext& view);

// Redraws the memory window's 64 bytes of internal RAM from memoryWindowStart.
void drawMemoryWindow(ViewContext& view);

// Both, register window first.
void drawRegisterWindows(ViewContext& view);

}  // namespace tarno

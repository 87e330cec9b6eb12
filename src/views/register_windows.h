#pragma once
#include "views/view_context.h"

namespace tarno {

// Redraws the register window and the memory window from the stored state.
void drawRegisterWindows(ViewContext& view);

}  // namespace tarno

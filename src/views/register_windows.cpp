#include "views/register_windows.h"

namespace tarno {

// The register and memory windows are drawn here once their layout is built;
// until then they stay as opened.
void drawRegisterWindow(ViewContext&) {}
void drawMemoryWindow(ViewContext&) {}

void drawRegisterWindows(ViewContext& view) {
    drawRegisterWindow(view);
    drawMemoryWindow(view);
}

}  // namespace tarno

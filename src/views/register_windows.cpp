#include "views/register_windows.h"

namespace tarno {

// The register and memory windows are drawn here once their layout is built;
// until then they stay as opened.
void drawRegisterWindows(ViewContext&) {}

}  // namespace tarno

#pragma once
#include "console/console.h"
#include "cpu/breakpoint_table.h"
#include "cpu/state.h"
#include "symbols/program_symbols.h"
#include "views/source_files.h"
#include "views/view_positions.h"
#include "views/window_styles.h"

namespace tarno {

// What the permanent windows are drawn from and into.
struct ViewContext {
    Console& console;
    Machine& machine;
    const WindowStyleTable& styles;
    const ScreenWindows& windows;
    ViewPositions& positions;
    const BreakpointTable& breakpoints;
    // The loaded program's symbols and its C sources; none without symbols.
    const ProgramSymbols* symbols = nullptr;
    SourceFiles* sources = nullptr;
};

}  // namespace tarno

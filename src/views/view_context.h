#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "console/console.h"
#include "cpu/breakpoint_table.h"
#include "cpu/memory_space.h"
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
    // Who last wrote a byte: puts the machine there and gives the answer as
    // a line of text. Empty where there is no history to ask.
    std::function<std::string(MemorySpace, uint16_t)> lastWriter = {};
};

}  // namespace tarno

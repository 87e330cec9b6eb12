#pragma once
#include <optional>
#include <string>

#include "console/console.h"
#include "cpu/breakpoint_table.h"
#include "cpu/run_history.h"
#include "cpu/stop_conditions.h"
#include "cpu/state.h"
#include "io/serial_port.h"
#include "shell/load_progress.h"
#include "shell/options.h"
#include "shell/run_control.h"
#include "shell/serial_links.h"
#include "symbols/program_symbols.h"
#include "views/memory_editor.h"
#include "views/source_files.h"
#include "views/view_context.h"
#include "views/view_positions.h"
#include "views/window_styles.h"

namespace tarno {

// Everything the full-screen program owns for its whole life.
struct Session {
    Session(Terminal& terminal, const CommandLine& commandLine);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Console console;
    StartupOptions options;
    LinkSwitches link;
    std::string currentFileName;  // at most maxFileNameBytes bytes
    LoadProgressTiming loadTiming;
    LoadProgressTiming searchTiming;  // when a long search back (X, F4) shows how far it has gone
    const WindowStyleTable* styles = &colourStyles;
    std::optional<Machine> machine;  // obtained during start-up, once the styles are chosen
    SerialPort serialPort;
    SerialLinks serialLinks;  // the PC ports behind the serial port and the hardware link
    BreakpointTable breakpoints;
    RunHistory history;  // what stepping back goes back through
    // Watchpoints (W) and the breakpoints' conditions (O); kept, like the
    // breakpoints, from program to program.
    StopConditions stopConditions;
    RunControlState runControl;
    std::size_t sfrColumn = 0;  // the SFR window's selected column
    ViewPositions positions;
    MemoryEditorViews editors;
    ScreenWindows windows;
    std::string symbolsFile;  // --symbols FILE, read at every load instead of the files beside the program
    std::optional<ProgramSymbols> symbols;  // of the program loaded last
    SourceFiles sources;                    // the C files its line records name

    // Valid once the machine exists.
    ViewContext view();
};

}  // namespace tarno

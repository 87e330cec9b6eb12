#pragma once
#include <gtest/gtest.h>

#include <string>

#include "cpu/breakpoint_table.h"
#include "cpu/state.h"
#include "support/scripted_console.h"
#include "views/view_context.h"
#include "views/window_styles.h"

namespace tarno::test {

// The four permanent windows open on a scripted terminal over a reset
// machine, as start-up leaves them, without the shell around them.
class ViewTest : public ScriptedConsoleTest {
protected:
    Machine machine;
    BreakpointTable breakpoints;
    ViewPositions positions;
    ScreenWindows windows;
    const WindowStyleTable* styles = &colourStyles;

    void SetUp() override {
        resetProcessor(machine);
        clearBreakpoints(breakpoints);
        windows = openScreenWindows(console, *styles);
    }

    ViewContext view() { return ViewContext{console, machine, *styles, windows, positions, breakpoints}; }

    // Interior rows of the windows as they are on the screen now.
    std::string codeLine(int line) { return shown(1, 1 + line, 41); }
    std::string registerRow(int row) { return shown(44, 1 + row, 14); }
    std::string memoryRow(int row) { return shown(60, 1 + row, 19); }

    std::string shown(int x, int y, std::size_t length) {
        console.refresh();
        return terminal.text(y).substr(x, length);
    }
    uint8_t attributeAt(int x, int y) {
        console.refresh();
        return terminal.attr(x, y);
    }
};

}  // namespace tarno::test

#include "views/code_window.h"

#include "console/escape_controls.h"
#include "cpu/breakpoint_table.h"
#include "cpu/opcode_table.h"
#include "views/code_line.h"
#include "views/source_view.h"

namespace tarno {
namespace {

uint16_t nextInstruction(const MemoryBlock& program, uint16_t address) {
    return static_cast<uint16_t>(address + opcodeFacts(program[address]).length);
}

}  // namespace

namespace {

void drawDisassemblyRows(ViewContext& view) {
    Console& console = view.console;
    const WindowHandle window = view.windows.code;
    const MemoryBlock& program = *view.machine.program;
    const WindowStyle normal = view.styles[WindowRole::Code];
    const WindowStyle highlight = reverseAttribute(normal);
    WindowRecord& record = console.record(window);

    uint16_t address = view.positions.codeWindowStart;
    for (int line = 0; line < codeWindowLines; ++line) {
        console.gotoXY(0, line, window);
        // The whole line, address and bytes included, is in one attribute.
        record.attribute = static_cast<uint8_t>(address == view.machine.cpu.pc ? highlight : normal);
        const CodeLine shown = codeLine(program, address, isBreakpoint(view.breakpoints, address), view.symbols);
        view.positions.codeWindowLast = address;
        console.putString(shown.text, window);
        address = static_cast<uint16_t>(address + shown.length);
    }
}

// Source files that could not be read are told in the message window, once each.
void tellUnreadSources(ViewContext& view) {
    if (!view.sources) return;
    for (const std::string& complaint : view.sources->takeComplaints()) {
        view.console.putString("\nCannot show " + escapeControls(complaint), view.windows.messages);
    }
}

}  // namespace

void drawCodeWindow(ViewContext& view) {
    const CodeViewMode mode = shownCodeMode(view);
    bool sourceShown = false;
    if (mode == CodeViewMode::Mixed) {
        drawMixedRows(view);
    } else if (mode == CodeViewMode::Source && drawSourceRows(view)) {
        sourceShown = true;
    } else {
        drawDisassemblyRows(view);
    }
    // Without symbols the border stays as it always was.
    if (view.symbols) drawCodeWindowTitle(view, codeWindowTitle(view, mode, sourceShown));
    tellUnreadSources(view);
}

void followPc(ViewContext& view) {
    const MemoryBlock& program = *view.machine.program;
    const uint16_t pc = view.machine.cpu.pc;
    if (shownCodeMode(view) == CodeViewMode::Mixed) {
        if (!mixedRowsShow(view, view.positions.codeWindowStart, pc)) {
            // From the start of the pc's line when that still shows the pc.
            const CLine* line = lineAt(*view.symbols, pc);
            const bool fromLine = line && line->address <= pc && mixedRowsShow(view, line->address, pc);
            view.positions.codeWindowStart = fromLine ? line->address : pc;
        }
        drawCodeWindow(view);
        return;
    }
    // Only instruction starts count: a PC inside a shown instruction is not met.
    uint16_t address = view.positions.codeWindowStart;
    bool shown = false;
    for (int line = 0; line < codeWindowLines && !shown; ++line) {
        shown = address == pc;
        address = nextInstruction(program, address);
    }
    if (!shown) view.positions.codeWindowStart = pc;
    drawCodeWindow(view);
}

}  // namespace tarno

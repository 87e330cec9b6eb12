#include "views/code_window.h"

#include "cpu/breakpoint_table.h"
#include "cpu/opcode_table.h"
#include "views/code_line.h"

namespace tarno {
namespace {

uint16_t nextInstruction(const MemoryBlock& program, uint16_t address) {
    return static_cast<uint16_t>(address + opcodeFacts(program[address]).length);
}

}  // namespace

void drawCodeWindow(ViewContext& view) {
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

void followPc(ViewContext& view) {
    const MemoryBlock& program = *view.machine.program;
    const uint16_t pc = view.machine.cpu.pc;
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

#include "views/code_window.h"

#include "cpu/breakpoint_table.h"
#include "cpu/opcode_table.h"
#include "views/disassembler.h"

namespace tarno {
namespace {

constexpr int byteSlots = 3;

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
        DisassemblyText text{};
        const uint8_t length = disassemble(program, address, text);
        view.positions.codeWindowLast = address;
        std::string shown = format("%04x", address);
        for (int slot = 0; slot < byteSlots; ++slot) {
            shown += slot < length ? format(" %02x", program[static_cast<uint16_t>(address + slot)]) : "   ";
        }
        shown += format("   %-24s%c", text.data(), isBreakpoint(view.breakpoints, address) ? '*' : ' ');
        console.putString(shown, window);
        address = static_cast<uint16_t>(address + length);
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

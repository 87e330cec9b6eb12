#include "views/register_windows.h"

#include <array>

namespace tarno {
namespace {

// CY, AC, F0, the bank digit, OV and P; PSW bit 1 is not shown.
std::array<char, 6> pswFlags(uint8_t psw) {
    const auto flag = [psw](int bit, char set) { return (psw >> bit) & 1 ? set : '-'; };
    return {flag(7, 'C'), flag(6, 'A'), flag(5, 'F'), static_cast<char>('0' + ((psw >> 3) & 3)), flag(2, 'O'),
            flag(0, 'P')};
}

}  // namespace

void drawRegisterWindow(ViewContext& view) {
    Console& console = view.console;
    const WindowHandle window = view.windows.registers;
    const Machine& m = view.machine;
    const CpuState& cpu = m.cpu;
    const unsigned bank = cpu.psw & 0x18u;
    const auto reg = [&](unsigned n) { return m.iram[bank + n]; };
    const auto flags = pswFlags(cpu.psw);

    // Row 0 stays empty. Every row has a fixed length, so nothing is cleared.
    console.gotoXY(0, 1, window);
    console.printWindow(window, "A   :%02x\nB   :%02x\nDPTR:%04x [%02x]\nSP  :%02x   [%02x]\nPSW :%02x ", cpu.a,
                        cpu.b, cpu.dptr, (*m.external)[cpu.dptr], cpu.sp, m.iram[cpu.sp], cpu.psw);
    console.printWindow(window, "%c%c%c%c%c%c", flags[0], flags[1], flags[2], flags[3], flags[4], flags[5]);
    console.printWindow(window, "\nPC  :%04x\nR0  :%02x   [%02x]\nR1  :%02x   [%02x]", cpu.pc, reg(0),
                        m.iram[reg(0)], reg(1), m.iram[reg(1)]);
    for (unsigned n = 2; n < 8; ++n) console.printWindow(window, "\nR%u  :%02x", n, reg(n));
}

void drawMemoryWindow(ViewContext& view) {
    Console& console = view.console;
    const WindowHandle window = view.windows.memory;
    console.gotoXY(0, 0, window);
    // Addresses wrap within internal RAM, so a page may run from FF into 00.
    for (int k = 0; k < memoryWindowBytes; ++k) {
        const auto address = static_cast<uint8_t>(view.positions.memoryWindowStart + k);
        if (k % memoryWindowRowBytes == 0) console.printWindow(window, "%s%04x :", k == 0 ? "" : "\n", address);
        console.printWindow(window, " %02x", view.machine.iram[address]);
    }
}

void drawRegisterWindows(ViewContext& view) {
    drawRegisterWindow(view);
    drawMemoryWindow(view);
}

}  // namespace tarno

#include "views/code_line.h"

#include "console/format.h"
#include "views/disassembler.h"

namespace tarno {

CodeLine codeLine(const MemoryBlock& program, uint16_t address, bool marked) {
    constexpr int byteSlots = 3;
    DisassemblyText text{};
    const uint8_t length = disassemble(program, address, text);
    std::string shown = format("%04x", address);
    for (int slot = 0; slot < byteSlots; ++slot) {
        shown += slot < length ? format(" %02x", program[static_cast<uint16_t>(address + slot)]) : "   ";
    }
    shown += format("   %-24s%c", text.data(), marked ? '*' : ' ');
    return {std::move(shown), length};
}

}  // namespace tarno

#include "views/code_line.h"

#include "console/format.h"
#include "cpu/opcode_table.h"
#include "views/disassembler.h"
#include "views/symbol_names.h"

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

CodeLine codeLine(const MemoryBlock& program, uint16_t address, bool marked, const ProgramSymbols* symbols,
                  bool labelOverBytes) {
    if (symbols == nullptr) return codeLine(program, address, marked);
    const CodeLabel* label = labelOverBytes ? labelAt(*symbols, address) : nullptr;
    // Most instructions have no operand a name can stand for: the plain line
    // serves them, which keeps a trace with symbols near its speed without.
    if (label == nullptr && opcodeFacts(program[address]).pattern.find_first_of("xjadef") == std::string_view::npos)
        return codeLine(program, address, marked);
    constexpr std::size_t textColumns = 24;
    constexpr std::size_t bytesColumns = 12;  // " bb bb bb" and the three blanks after them
    const SymbolNamer names(*symbols);
    std::string text;
    const uint8_t length = disassembleNamed(program, address, names, text, textColumns);
    std::string shown = format("%04x", address);
    if (label != nullptr) {
        std::string name = label->name;
        // A blank, the name and its colon, and a blank before the instruction.
        if (name.size() > bytesColumns - 3) {
            name.resize(bytesColumns - 4);
            name += '~';
        }
        name += ':';
        name.resize(bytesColumns - 1, ' ');
        shown += ' ' + name;
    } else {
        for (int slot = 0; slot < 3; ++slot) {
            shown += slot < length ? format(" %02x", program[static_cast<uint16_t>(address + slot)]) : "   ";
        }
        shown += "   ";
    }
    shown += format("%-24s%c", text.c_str(), marked ? '*' : ' ');
    return {std::move(shown), length};
}

}  // namespace tarno

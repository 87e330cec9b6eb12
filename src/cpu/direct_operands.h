#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "cpu/opcode_table.h"

// The direct and bit operands of each opcode: where each stands among the
// instruction's bytes, whether it is a bit address, and whether the
// instruction writes it. What timed mode looks at to find the instructions
// that address a timed SFR.

namespace tarno {

struct DirectOperand {
    uint8_t offset = 0;  // 0: none
    bool bit = false;
    bool written = false;
};
struct DirectOperands {
    std::array<DirectOperand, 2> operands{};
};

inline constexpr std::array<DirectOperands, 256> directOperandTable = [] {
    std::array<DirectOperands, 256> table{};
    for (unsigned opcode = 0; opcode < 256; ++opcode) {
        const std::string_view pattern = opcodeFacts(static_cast<uint8_t>(opcode)).pattern;
        const std::string_view mnemonic = patternMnemonic(pattern);
        const std::string_view operands = patternOperands(pattern);
        DirectOperands& entry = table[opcode];
        if (opcode == 0x85) {
            // MOV dir,dir: the source byte first.
            entry.operands[0] = {1, false, false};
            entry.operands[1] = {2, false, true};
            continue;
        }
        uint8_t offset = 1;
        std::size_t n = 0;
        for (std::size_t i = 0; i < operands.size(); ++i) {
            const char c = operands[i];
            if (c == 'd' || c == 'b') {
                const bool first = i == 0;
                bool written = false;
                if (c == 'd') {
                    written = mnemonic == "INC" || mnemonic == "DEC" || mnemonic == "DJNZ" || mnemonic == "POP" ||
                              mnemonic == "XCH" ||
                              (first && (mnemonic == "ORL" || mnemonic == "ANL" || mnemonic == "XRL" || mnemonic == "MOV"));
                } else {
                    written = mnemonic == "JBC" || mnemonic == "CPL" || mnemonic == "CLR" || mnemonic == "SETB" ||
                              (first && mnemonic == "MOV");
                }
                entry.operands[n++] = {offset, c == 'b', written};
            }
            if (c == 'm' || c == 'd' || c == 'b' || c == 'j' || c == 'a') ++offset;
            if (c == 'x') offset = static_cast<uint8_t>(offset + 2);
        }
    }
    return table;
}();

constexpr bool anyDirectOperand(uint8_t opcode) { return directOperandTable[opcode].operands[0].offset != 0; }

}  // namespace tarno

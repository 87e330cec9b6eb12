#pragma once
// A disassembly case as a table row: address, instruction bytes, the whole
// text (mnemonic filled to six columns, then the operands) and the length.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "views/disassembler.h"

namespace tarno::test {

struct DisassemblyRow {
    uint16_t address;
    std::string_view bytes;  // hexadecimal, space separated
    std::string_view text;
    uint8_t length;
};

inline std::vector<uint8_t> rowBytes(const DisassemblyRow& row) {
    std::vector<uint8_t> bytes;
    for (std::size_t at = 0; at + 1 < row.bytes.size(); at += 3) {
        bytes.push_back(static_cast<uint8_t>(std::stoul(std::string(row.bytes.substr(at, 2)), nullptr, 16)));
    }
    return bytes;
}

// Puts the row's bytes at its address (wrapping past FFFF) into a program
// memory whose other bytes are FF, so that a read past the instruction shows
// in the text or the length.
inline void expectDisassembly(const DisassemblyRow& row) {
    auto program = std::make_unique<MemoryBlock>();
    program->fill(0xFF);
    const std::vector<uint8_t> bytes = rowBytes(row);
    for (std::size_t k = 0; k < bytes.size(); ++k) (*program)[static_cast<uint16_t>(row.address + k)] = bytes[k];
    DisassemblyText text;
    text.fill('*');
    const uint8_t length = disassemble(*program, row.address, text);
    char address[8];
    std::snprintf(address, sizeof address, "%04X", row.address);
    const std::string where = std::string(row.bytes) + " at " + address;
    EXPECT_EQ(disassemblyView(text), row.text) << where;
    EXPECT_EQ(length, row.length) << where;
    EXPECT_EQ(length, bytes.size()) << where << ": the row gives the instruction's bytes";
}

}  // namespace tarno::test

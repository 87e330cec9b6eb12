#include "views/disassembler.h"

#include "cpu/opcode_table.h"
#include "views/sfr_names.h"

namespace tarno {

namespace {

// The mnemonic field is six columns wide: the space of a pattern pads to it.
constexpr int mnemonicColumns = 6;

class InstructionBytes {
public:
    InstructionBytes(const MemoryBlock& program, uint16_t address) : program_(program), next_(address) {}
    uint8_t take() { return program_[next_++]; }
    uint8_t peek(uint16_t ahead) const { return program_[static_cast<uint16_t>(next_ + ahead)]; }
    void skip(uint16_t count) { next_ = static_cast<uint16_t>(next_ + count); }
    uint16_t next() const { return next_; }

private:
    const MemoryBlock& program_;
    uint16_t next_;  // wraps from FFFF to 0000
};

// Bits 00-7F are the 128 bits of bytes 20-2F; from 80 up a bit belongs to
// the SFR whose address is the bit's with the low three bits cleared.
void appendBitAddress(uint8_t bit, FixedText& text) {
    if (bit < 0x80) {
        text.appendHex(0x20 + (bit >> 3), 2);
    } else {
        formatDirectAddress(static_cast<uint8_t>(bit & 0xF8), text);
    }
    text.append('.');
    text.append(static_cast<char>('0' + (bit & 7)));
}

void appendOperand(char letter, uint8_t opcode, InstructionBytes& bytes, FixedText& text) {
    switch (letter) {
    case 'r':
        text.append('R');
        text.append(static_cast<char>('0' + (opcode & 7)));
        break;
    case 'i':
        text.append("[R");
        text.append(static_cast<char>('0' + (opcode & 1)));
        text.append(']');
        break;
    case 'm':
        text.append('#');
        text.appendHex(bytes.take(), 2);
        break;
    case 'x': {
        const uint8_t high = bytes.take();
        text.appendHex((high << 8) | bytes.take(), 4);
        break;
    }
    case 'd':
        formatDirectAddress(bytes.take(), text);
        break;
    // Opcode 85 is encoded source first, destination second, but is written
    // destination first: "e" names the second byte, "f" the first and then
    // consumes both.
    case 'e':
        formatDirectAddress(bytes.peek(1), text);
        break;
    case 'f':
        formatDirectAddress(bytes.peek(0), text);
        bytes.skip(2);
        break;
    case 'b':
        appendBitAddress(bytes.take(), text);
        break;
    case 'j': {
        const auto offset = static_cast<int8_t>(bytes.take());
        text.appendHex(static_cast<uint16_t>(bytes.next() + offset), 4);
        break;
    }
    case 'a': {
        const uint8_t low = bytes.take();
        // The 2 KB block is that of the following instruction.
        text.appendHex((bytes.next() & 0xF800) | ((opcode >> 5) << 8) | low, 4);
        break;
    }
    default:
        text.append(letter);
        break;
    }
}

}  // namespace

uint8_t disassemble(const MemoryBlock& program, uint16_t address, DisassemblyText& text) {
    InstructionBytes bytes(program, address);
    const uint8_t opcode = bytes.take();
    FixedText out(text);
    int columnsLeft = mnemonicColumns;
    for (char c : opcodeFacts(opcode).pattern) {
        if (c == ' ') {
            for (; columnsLeft > 0; --columnsLeft) out.append(' ');
        } else if (isPatternOperandLetter(c)) {
            appendOperand(c, opcode, bytes, out);
        } else {
            out.append(c);
            --columnsLeft;
        }
    }
    return static_cast<uint8_t>(static_cast<uint16_t>(bytes.next() - address));
}

}  // namespace tarno

#include "views/disassembler.h"

#include <algorithm>
#include <vector>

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
template <class Out>
void appendBitAddress(uint8_t bit, Out& text) {
    if (bit < 0x80) {
        text.appendHex(0x20 + (bit >> 3), 2);
    } else {
        text.plainDirect(static_cast<uint8_t>(bit & 0xF8));
    }
    text.append('.');
    text.append(static_cast<char>('0' + (bit & 7)));
}

// The operands that a program's names can stand for go through the output's
// own hooks: direct addresses, code addresses, and the constant of MOV DPTR,#.
template <class Out>
void appendOperand(char letter, uint8_t opcode, InstructionBytes& bytes, Out& text) {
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
        const auto value = static_cast<uint16_t>((high << 8) | bytes.take());
        // Only MOV DPTR,# has a 16-bit constant; every other 'x' is a jump or call.
        if (opcode == 0x90) text.dataPointer(value);
        else text.codeAddress(value);
        break;
    }
    case 'd':
        text.direct(bytes.take());
        break;
    // Opcode 85 is encoded source first, destination second, but is written
    // destination first: "e" names the second byte, "f" the first and then
    // consumes both.
    case 'e':
        text.direct(bytes.peek(1));
        break;
    case 'f':
        text.direct(bytes.peek(0));
        bytes.skip(2);
        break;
    case 'b':
        appendBitAddress(bytes.take(), text);
        break;
    case 'j': {
        const auto offset = static_cast<int8_t>(bytes.take());
        text.codeAddress(static_cast<uint16_t>(bytes.next() + offset));
        break;
    }
    case 'a': {
        const uint8_t low = bytes.take();
        // The 2 KB block is that of the following instruction.
        text.codeAddress(static_cast<uint16_t>((bytes.next() & 0xF800) | ((opcode >> 5) << 8) | low));
        break;
    }
    default:
        text.append(letter);
        break;
    }
}

// TARNO's own text: hexadecimal and SFR names.
class PlainOperands {
public:
    explicit PlainOperands(FixedText& text) : text_(text) {}
    void append(char c) { text_.append(c); }
    void append(std::string_view t) { text_.append(t); }
    void appendHex(uint32_t value, int digits) { text_.appendHex(value, digits); }
    void plainDirect(uint8_t address) { formatDirectAddress(address, text_); }
    void direct(uint8_t address) { formatDirectAddress(address, text_); }
    void codeAddress(uint16_t address) { text_.appendHex(address, 4); }
    void dataPointer(uint16_t value) { text_.appendHex(value, 4); }

private:
    FixedText& text_;
};

// The text in pieces, the names apart, so that a line too long for its
// columns can shorten its names rather than lose its end.
class NamedOperands {
public:
    explicit NamedOperands(const OperandNamer& names) : names_(names) {}
    void append(char c) { literal().push_back(c); }
    void append(std::string_view t) { literal().append(t); }
    void appendHex(uint32_t value, int digits) {
        for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) append(hexDigit(value >> shift));
    }
    void plainDirect(uint8_t address) {
        std::array<char, 8> buffer{};
        FixedText text(buffer);
        formatDirectAddress(address, text);
        append(text.view());
    }
    void direct(uint8_t address) {
        if (!addName(names_.direct(address))) plainDirect(address);
    }
    void codeAddress(uint16_t address) {
        if (!addName(names_.codeAddress(address))) appendHex(address, 4);
    }
    void dataPointer(uint16_t value) {
        if (!addName(names_.dataPointer(value))) appendHex(value, 4);
    }

    std::string fitted(std::size_t columns) {
        auto total = [&] {
            std::size_t n = 0;
            for (const Piece& p : pieces_) n += p.text.size() + p.suffix.size();
            return n;
        };
        for (std::size_t n = total(); n > columns; n = total()) {
            Piece* longest = nullptr;
            for (Piece& p : pieces_)
                if (p.isName && p.text.size() > 2 && (longest == nullptr || p.text.size() > longest->text.size())) longest = &p;
            if (longest == nullptr) break;
            // One character at a time from the longest, so that two names share the cut.
            longest->text.pop_back();
            longest->text.back() = '~';
        }
        std::string out;
        for (const Piece& p : pieces_) out += p.text + p.suffix;
        if (out.size() > columns) out.resize(columns);
        return out;
    }

private:
    struct Piece {
        std::string text;
        bool isName = false;
        std::string suffix;  // `+1` after a name
    };
    std::string& literal() {
        if (pieces_.empty() || pieces_.back().isName) pieces_.push_back({});
        return pieces_.back().text;
    }
    bool addName(std::optional<OperandName> name) {
        if (!name || name->name.empty()) return false;
        Piece piece{std::move(name->name), true, {}};
        if (name->offset != 0) piece.suffix.append(1, '+').append(std::to_string(name->offset));
        pieces_.push_back(std::move(piece));
        return true;
    }
    const OperandNamer& names_;
    std::vector<Piece> pieces_;
};

template <class Out>
uint16_t walkPattern(const MemoryBlock& program, uint16_t address, Out& out) {
    InstructionBytes bytes(program, address);
    const uint8_t opcode = bytes.take();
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
    return static_cast<uint16_t>(bytes.next() - address);
}

}  // namespace

uint8_t disassemble(const MemoryBlock& program, uint16_t address, DisassemblyText& text) {
    FixedText out(text);
    PlainOperands operands(out);
    return static_cast<uint8_t>(walkPattern(program, address, operands));
}

uint8_t disassembleNamed(const MemoryBlock& program, uint16_t address, const OperandNamer& names, std::string& text,
                         std::size_t columns) {
    NamedOperands operands(names);
    const auto length = static_cast<uint8_t>(walkPattern(program, address, operands));
    text = operands.fitted(columns);
    return length;
}

}  // namespace tarno

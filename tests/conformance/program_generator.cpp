#include "program_generator.h"

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <string_view>

#include "code_builder.h"
#include "cpu/opcode_table.h"
#include "cpu/known_differences.h"

namespace tarno::conformance {

namespace {

using Label = CodeBuilder::Label;

// The loop counters live here: nothing inside a loop body writes it, so every
// loop ends.
constexpr uint8_t loopCounter = 0x7F;
constexpr uint8_t spAddress = 0x81;
constexpr uint8_t pswAddress = 0xD0;
constexpr uint8_t p2Address = 0xA0;
constexpr uint8_t accAddress = 0xE0;

constexpr std::array<uint8_t, 7> sfrReads{0xE0, 0xF0, 0xD0, 0x81, 0x82, 0x83, 0xA0};
constexpr std::array<uint8_t, 4> sfrWrites{0xE0, 0xF0, 0x82, 0x83};
// CY, AC, F0, OV and F1: the PSW bits whose writes both simulators treat alike.
constexpr std::array<uint8_t, 5> pswBitWrites{0xD7, 0xD6, 0xD5, 0xD2, 0xD1};
constexpr std::array<uint8_t, 2> bankBits{0xD3, 0xD4};
constexpr std::array<uint8_t, 12> interesting{0x00, 0x01, 0x0F, 0x10, 0x7F, 0x80, 0x81, 0xFE, 0xFF, 0x99, 0x9A, 0x09};
constexpr std::array<uint8_t, 9> stackPointers{0x07, 0x2F, 0x50, 0x7F, 0x80, 0xC0, 0xF0, 0xFC, 0xFF};
constexpr std::array<uint16_t, 4> pages{0x0000, 0x0800, 0x2800, 0xF800};

// MOVX reaches external data through the 2 KB that is compared.
constexpr XramWindow window{0x0000, 0x0800};

// Where a fragment stands. Loop bodies and subroutines are Restricted: no
// [Ri] writes, no stack operations and no SP writes, so that neither a loop
// counter nor a return address can be overwritten.
enum class Context { Main, Restricted };

class Random {
public:
    explicit Random(uint64_t seed) : engine_(seed) {}
    // Plain modulo keeps the streams identical on every standard library.
    uint32_t below(uint32_t n) { return static_cast<uint32_t>(engine_() % n); }
    bool chance(unsigned percent) { return below(100) < percent; }
    uint8_t byte() { return static_cast<uint8_t>(engine_()); }
    template <typename T, std::size_t N>
    T pick(const std::array<T, N>& values) {
        return values[below(N)];
    }

private:
    std::mt19937_64 engine_;
};

// Anything but a plain instruction leaves the straight line (A5 included):
// branches are only placed where their targets are labels.
bool isBranch(uint8_t op) { return opcodeFacts(op).kind != OpcodeKind::Plain; }

// Whether the instruction writes internal RAM through [R0] or [R1]: the
// indirect destinations of INC, DEC and MOV, and both exchanges. CJNE only
// reads its [Ri]; MOVX reaches external data.
bool writesIndirect(uint8_t op) {
    const std::string_view pattern = opcodeFacts(op).pattern;
    const std::string_view mnemonic = patternMnemonic(pattern);
    const std::string_view operands = patternOperands(pattern);
    if (mnemonic == "XCH" || mnemonic == "XCHD") return operands.find('i') != std::string_view::npos;
    return (mnemonic == "INC" || mnemonic == "DEC" || mnemonic == "MOV") && operands.starts_with('i');
}

bool usesStack(uint8_t op) {
    const std::string_view mnemonic = patternMnemonic(opcodeFacts(op).pattern);
    return mnemonic == "PUSH" || mnemonic == "POP";
}

class Generator {
public:
    Generator(Random& rng, CodeBuilder& code, GeneratedProgram& program)
        : rng_(rng), code_(code), program_(program) {}

    const std::vector<std::size_t>& instructionStarts() const { return starts_; }

    void generate() {
        for (unsigned i = 0, n = 1 + rng_.below(4); i < n; ++i) subroutines_.push_back(code_.newLabel());
        // Some subroutines stand ahead of the main part, jumped over, so that
        // calls reach back as well as forward.
        std::vector<Label> behind;
        if (rng_.chance(50)) {
            const Label start = code_.newLabel();
            op(0x02), code_.address16(start);
            for (Label sub : subroutines_) {
                if (rng_.chance(50)) subroutine(sub);
                else behind.push_back(sub);
            }
            code_.bind(start);
        } else {
            behind = subroutines_;
        }
        prologue();
        // Room for the subroutines behind the main part, within the page.
        const std::size_t room = 0x800 - (code_.origin() & 0x7FF) - 0x140;
        const std::size_t mainSize = std::min<std::size_t>(0x60 + rng_.below(0x2A0), room);
        while (code_.size() < mainSize) mainFragment();
        program_.end = code_.here();
        // Most end on A5; some in a jump to itself, the other way both
        // simulators stop.
        const Label self = code_.newLabel();
        code_.bind(self);
        switch (rng_.below(10)) {
        case 0: op(0x80), code_.rel(self), program_.endsInSelfLoop = true; break;
        case 1: absolute(0x01, self), program_.endsInSelfLoop = true; break;
        case 2: op(0x02), code_.address16(self), program_.endsInSelfLoop = true; break;
        default: op(0xA5); break;
        }
        // Now and then the subroutines go to the last eighth of the page.
        if (!behind.empty() && rng_.chance(15))
            while ((code_.here() & 0x7FF) < 0x700) data(rng_.byte());
        for (Label sub : behind) subroutine(sub);
    }

private:
    void op(uint8_t opcode) {
        starts_.push_back(code_.size());
        code_.byte(opcode);
    }
    void absolute(uint8_t base, Label target) {
        starts_.push_back(code_.size());
        code_.absolute11(base, target);
    }
    void data(uint8_t b) { code_.byte(b); }

    uint8_t imm() { return rng_.chance(30) ? rng_.pick(interesting) : rng_.byte(); }
    uint8_t directRead() { return rng_.chance(70) ? static_cast<uint8_t>(rng_.below(0x80)) : rng_.pick(sfrReads); }
    uint8_t directWrite(Context context) {
        if (context == Context::Main && rng_.chance(3)) return spAddress;
        return rng_.chance(75) ? static_cast<uint8_t>(rng_.below(loopCounter)) : rng_.pick(sfrWrites);
    }
    uint8_t bitRead() {
        if (rng_.chance(60)) return static_cast<uint8_t>(rng_.below(0x80));
        constexpr std::array<uint8_t, 3> bytes{0xE0, 0xF0, 0xD0};
        return static_cast<uint8_t>(rng_.pick(bytes) + rng_.below(8));
    }
    // Never P (D0), nor the bank bits (see bankSwitchByBit).
    uint8_t bitWrite() {
        if (rng_.chance(60)) return static_cast<uint8_t>(rng_.below(0x80));
        switch (rng_.below(3)) {
        case 0: return static_cast<uint8_t>(0xE0 + rng_.below(8));
        case 1: return static_cast<uint8_t>(0xF0 + rng_.below(8));
        default: return rng_.pick(pswBitWrites);
        }
    }
    uint16_t windowAddress() {
        return static_cast<uint16_t>(rng_.chance(85) ? window.start + rng_.below(window.length) : rng_.below(0x10000));
    }

    void prologue() {
        op(0x75), data(p2Address), data(static_cast<uint8_t>(rng_.below(window.length / 256)));
        for (int i = 0; i < 16; ++i) op(0x75), data(static_cast<uint8_t>(rng_.below(loopCounter))), data(rng_.byte());
        for (uint8_t bank = 0; bank < 4; ++bank) {
            writePswImmediate(static_cast<uint8_t>(bank << 3));
            for (uint8_t r = 0; r < 2; ++r) op(static_cast<uint8_t>(0x78 + r)), data(rng_.byte());
            for (int i = 0; i < 2; ++i) op(static_cast<uint8_t>(0x76 + rng_.below(2))), data(rng_.byte());
            if (rng_.chance(50)) op(static_cast<uint8_t>(0x7A + rng_.below(6))), data(rng_.byte());
        }
        writePswImmediate(rng_.byte());
        op(0x74), data(rng_.byte());
        op(0x75), data(0xF0), data(rng_.byte());
        const uint16_t dptr = windowAddress();
        op(0x90), data(static_cast<uint8_t>(dptr >> 8)), data(static_cast<uint8_t>(dptr));
        if (rng_.chance(50)) op(0x75), data(spAddress), data(rng_.pick(stackPointers));
    }

    void mainFragment() {
        const unsigned r = rng_.below(100);
        if (r < 52) plain(Context::Main);
        else if (r < 68) forwardBranch(Context::Main);
        else if (r < 75) loop();
        else if (r < 80) call();
        else if (r < 83) jumpTable();
        else if (r < 86) returnThroughStack();
        else if (r < 95) pswFragment(Context::Main);
        else if (r < 98) op(0x75), data(spAddress), data(rng_.pick(stackPointers));
        else op(0x75), data(p2Address), data(static_cast<uint8_t>(rng_.below(window.length / 256)));
    }

    void restrictedFragment(bool allowCalls) {
        const unsigned r = rng_.below(100);
        if (r < 65) plain(Context::Restricted);
        else if (r < 82) forwardBranch(Context::Restricted);
        else if (r < 88) pswFragment(Context::Restricted);
        else if (r < 92) jumpTable();
        else if (allowCalls) call();
        else plain(Context::Restricted);
    }

    void plain(Context context) {
        for (;;) {
            const uint8_t opcode = rng_.byte();
            if (isBranch(opcode)) continue;
            if (context == Context::Restricted && (writesIndirect(opcode) || usesStack(opcode))) continue;
            operands(opcode, context);
            return;
        }
    }

    void operands(uint8_t opcode, Context context) {
        const uint8_t low = opcode & 0x0F;
        if (low >= 8) {
            op(opcode);
            if (opcode >= 0x78 && opcode <= 0x7F) data(imm());
            else if (opcode >= 0x88 && opcode <= 0x8F) data(directWrite(context));
            else if (opcode >= 0xA8 && opcode <= 0xAF) data(directRead());
            return;
        }
        if (low == 6 || low == 7) {
            op(opcode);
            const uint8_t high = opcode & 0xF0;
            if (high == 0x70) data(imm());
            else if (high == 0x80) data(directWrite(context));
            else if (high == 0xA0) data(directRead());
            return;
        }
        switch (opcode) {
        case 0x90: {
            const uint16_t v = windowAddress();
            op(opcode), data(static_cast<uint8_t>(v >> 8)), data(static_cast<uint8_t>(v));
            return;
        }
        case 0xA0: case 0xB0: case 0x72: case 0x82: case 0xA2:
            op(opcode), data(bitRead());
            return;
        case 0x92: case 0xB2: case 0xC2: case 0xD2:
            op(opcode), data(bitWrite());
            return;
        case 0xC0: {
            uint8_t source = directRead();
            if (source == spAddress) source = accAddress;  // PushSp
            op(opcode), data(source);
            return;
        }
        case 0xD0:
        case 0x05: case 0x15: case 0xC5: case 0x42: case 0x52: case 0x62: case 0x75: case 0xF5:
            op(opcode), data(directWrite(context));
            if (opcode == 0x75) data(imm());
            return;
        case 0x43: case 0x53: case 0x63:
            op(opcode), data(directWrite(context)), data(imm());
            return;
        case 0x24: case 0x34: case 0x44: case 0x54: case 0x64: case 0x74: case 0x94:
            op(opcode), data(imm());
            return;
        case 0x25: case 0x35: case 0x45: case 0x55: case 0x65: case 0x95: case 0xE5:
            op(opcode), data(directRead());
            return;
        case 0x85: {
            const uint8_t source = directRead();
            op(opcode), data(source), data(directWrite(context));
            return;
        }
        // MovcPastFfff: with DPH at most FE, A + DPTR stays within FFFF.
        case 0x93:
            op(0x53), data(0x83), data(0xFE);
            op(opcode);
            return;
        // MovcPastFfff: A + the next address must stay within FFFF too;
        // near the top A is cleared first.
        case 0x83:
            if (uint32_t{code_.origin()} + code_.size() + 1 + 0xFF > 0xFFFF) op(0xE4);
            op(opcode);
            return;
        default:
            op(opcode);  // one-byte instructions
            return;
        }
    }

    // Instructions that change only A, B and the flags.
    void accumulatorOnly() {
        constexpr std::array<uint8_t, 17> ops{0x24, 0x34, 0x94, 0x33, 0x13, 0xD4, 0xA4, 0x84, 0xB3,
                                              0xC3, 0xD3, 0x04, 0x14, 0xF4, 0xC4, 0x23, 0x03};
        const uint8_t opcode = rng_.pick(ops);
        op(opcode);
        if (opcode == 0x24 || opcode == 0x34 || opcode == 0x94) data(imm());
    }

    void forwardBranch(Context context) {
        const Label skip = code_.newLabel();
        bool unconditional = false;
        switch (rng_.below(17)) {
        case 0: op(0x60), code_.rel(skip); break;
        case 1: op(0x70), code_.rel(skip); break;
        case 2: op(0x40), code_.rel(skip); break;
        case 3: op(0x50), code_.rel(skip); break;
        case 4: op(0x20), data(bitRead()), code_.rel(skip); break;
        case 5: op(0x30), data(bitRead()), code_.rel(skip); break;
        case 6: op(0x10), data(bitWrite()), code_.rel(skip); break;
        case 7: op(0xB4), data(imm()), code_.rel(skip); break;
        case 8: op(0xB5), data(directRead()), code_.rel(skip); break;
        case 9: op(static_cast<uint8_t>(0xB6 + rng_.below(2))), data(imm()), code_.rel(skip); break;
        case 10: op(static_cast<uint8_t>(0xB8 + rng_.below(8))), data(imm()), code_.rel(skip); break;
        case 11: op(0xD5), data(directWrite(context)), code_.rel(skip); break;
        case 12: case 13: op(static_cast<uint8_t>(0xD8 + rng_.below(8))), code_.rel(skip); break;
        case 14: op(0x80), code_.rel(skip), unconditional = true; break;
        case 15: absolute(0x01, skip), unconditional = true; break;
        default: op(0x02), code_.address16(skip), unconditional = true; break;
        }
        if (unconditional) {
            // Never executed by either simulator: any bytes will do, A5 included.
            for (unsigned i = 0, n = rng_.below(5); i < n; ++i) data(rng_.byte());
        } else {
            for (unsigned i = 0, n = rng_.below(4); i < n; ++i) plain(context);
        }
        code_.bind(skip);
    }

    void loop() {
        const Label top = code_.newLabel();
        const uint8_t count = static_cast<uint8_t>(1 + rng_.below(6));
        const unsigned kind = rng_.below(3);
        op(0x75), data(loopCounter), data(kind == 1 ? 0x00 : count);
        code_.bind(top);
        for (unsigned i = 0, n = 1 + rng_.below(5); i < n; ++i) restrictedFragment(true);
        switch (kind) {
        case 0: op(0xD5), data(loopCounter), code_.rel(top); break;
        case 1:
            op(0x05), data(loopCounter);
            op(0xE5), data(loopCounter);
            op(0xB4), data(count), code_.rel(top);
            break;
        default:
            op(0x15), data(loopCounter);
            op(0xE5), data(loopCounter);
            op(0x70), code_.rel(top);
            break;
        }
    }

    // The stack goes to the upper internal RAM first, out of reach of the
    // direct writes a subroutine may make.
    void call() {
        op(0x75), data(spAddress), data(static_cast<uint8_t>(0x80 + rng_.below(0x70)));
        const Label sub = subroutines_[rng_.below(static_cast<uint32_t>(subroutines_.size()))];
        if (rng_.chance(50)) {
            absolute(0x11, sub);
        } else {
            op(0x12), code_.address16(sub);
        }
    }

    void subroutine(Label sub) {
        code_.bind(sub);
        for (unsigned i = 0, n = rng_.below(7); i < n; ++i) restrictedFragment(false);
        op(rng_.chance(70) ? 0x22 : 0x32);
    }

    void jumpTable() {
        const Label table = code_.newLabel();
        const Label join = code_.newLabel();
        const unsigned entries = 2 + rng_.below(4);
        const unsigned entrySize = rng_.chance(60) ? 2 : 3;
        op(0x90), code_.address16(table);
        op(0x74), data(static_cast<uint8_t>(rng_.below(entries) * entrySize));
        op(0x73);
        code_.bind(table);
        for (unsigned i = 0; i < entries; ++i) {
            if (entrySize == 3) {
                op(0x02), code_.address16(join);
            } else if (rng_.chance(50)) {
                op(0x80), code_.rel(join);
            } else {
                absolute(0x01, join);
            }
        }
        code_.bind(join);
    }

    void returnThroughStack() {
        const Label target = code_.newLabel();
        const uint8_t scratch = static_cast<uint8_t>(0x30 + rng_.below(loopCounter - 0x30));
        // The pushed bytes must not land on the scratch byte.
        op(0x75), data(spAddress), data(static_cast<uint8_t>(0x80 + rng_.below(0x70)));
        op(0x75), data(scratch), code_.lowByte(target);
        op(0xC0), data(scratch);
        op(0x75), data(scratch), code_.highByte(target);
        op(0xC0), data(scratch);
        op(rng_.chance(70) ? 0x22 : 0x32);
        for (unsigned i = 0, n = rng_.below(3); i < n; ++i) data(rng_.byte());
        code_.bind(target);
    }

    // A PSW byte write and the XRL A,#00 that brings s51's P back in step
    // (ParityWrite).
    void writePswImmediate(uint8_t value) {
        op(0x75), data(pswAddress), data(value);
        refreshParity();
    }
    void refreshParity() { op(0x64), data(0x00); }

    void pswFragment(Context context) {
        switch (rng_.below(8)) {
        case 0: writePswImmediate(rng_.byte()); break;
        case 1:
            op(0xF5), data(pswAddress);
            refreshParity();
            break;
        // The masks keep P's bit out of ORL and XRL, which then need no refresh (ParityWrite).
        case 2: op(0x43), data(pswAddress), data(static_cast<uint8_t>(rng_.byte() & 0xFE)); break;
        case 3: op(0x53), data(pswAddress), data(static_cast<uint8_t>(rng_.byte() | 0x01)); break;
        case 4: op(0x63), data(pswAddress), data(static_cast<uint8_t>(rng_.byte() & 0xFE)); break;
        case 5: {
            // BankSwitchByBit: the byte write that follows makes s51 switch too.
            constexpr std::array<uint8_t, 4> bitOps{0xC2, 0xD2, 0xB2, 0x92};
            op(rng_.pick(bitOps)), data(rng_.pick(bankBits));
            op(0x43), data(pswAddress), data(0x00);
            break;
        }
        case 6:
            if (context == Context::Main) {
                // Nothing in between writes internal RAM, where the pushed byte is.
                op(0xC0), data(pswAddress);
                for (unsigned i = 0, n = rng_.below(4); i < n; ++i) accumulatorOnly();
                op(0xD0), data(pswAddress);
                refreshParity();
                break;
            }
            [[fallthrough]];
        default:
            op(0xC5), data(pswAddress);
            refreshParity();
            break;
        }
    }

    Random& rng_;
    CodeBuilder& code_;
    GeneratedProgram& program_;
    std::vector<Label> subroutines_;
    std::vector<std::size_t> starts_;  // offsets of instructions' first bytes
};

uint64_t splitMix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace

uint64_t programSeed(uint64_t baseSeed, uint64_t index) { return splitMix(baseSeed * 0x100000001B3ull + index); }

GeneratedProgram generateProgram(uint64_t seed) {
    // A body that pushes a relative jump out of reach is drawn again from a
    // derived stream; the result still depends on the seed alone.
    for (uint64_t attempt = 0;; ++attempt) {
        Random rng(splitMix(seed + attempt * 0x632BE59BD9B4E019ull));
        // Anywhere in the first 1.6 KB of a page, so that AJMP and ACALL
        // reach every eighth of it across a run's programs.
        const uint16_t origin = static_cast<uint16_t>(rng.pick(pages) + rng.below(0x680));
        GeneratedProgram program;
        program.seed = seed;
        program.origin = origin;
        program.window = window;
        CodeBuilder code(origin);
        Generator generator(rng, code, program);
        generator.generate();
        std::string error;
        if (code.finish(error) && origin + code.size() <= 0x10000) {
            program.code = code.bytes();
            for (std::size_t at : generator.instructionStarts()) program.opcodes.set(program.code[at]);
            return program;
        }
    }
}

}  // namespace tarno::conformance

#pragma once
#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "cpu/addressing.h"
#include "cpu/cycle.h"
#include "cpu/register_fields.h"
#include "cpu/state.h"

// Test support: a machine state written as text, for tables of state vectors.
//
// A state is a list of NAME=HEX tokens separated by spaces:
//   A B PSW SP DPTR PC       registers
//   CY AC OV                 set or clear one PSW flag
//   R0-R7                    a register of the bank that the row's starting PSW selects
//   Ixx                      internal RAM byte xx (00-FF)
//   Sxx                      SFR file byte of direct address xx (80-FF)
//   Xxxxx, Cxxxx             external data and program memory bytes
namespace tarno::test {

inline unsigned parseHex(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc{} || end != text.data() + text.size()) {
        throw std::invalid_argument("bad hex number: " + std::string(text));
    }
    return value;
}

inline std::vector<std::string_view> splitWords(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = text.find_first_not_of(' ', at);
        if (start == std::string_view::npos) break;
        const std::size_t end = std::min(text.find(' ', start), text.size());
        words.push_back(text.substr(start, end - start));
        at = end;
    }
    return words;
}

inline uint8_t withFlag(uint8_t psw, uint8_t mask, bool on) {
    return on ? static_cast<uint8_t>(psw | mask) : static_cast<uint8_t>(psw & ~mask);
}

// Applies the tokens of one state to a machine (between runs, so PSW holds the flags).
// bank is the register bank base used for R0-R7.
inline void applyState(Machine& m, std::string_view state, uint8_t bank) {
    for (std::string_view token : splitWords(state)) {
        const std::size_t eq = token.find('=');
        if (eq == std::string_view::npos) throw std::invalid_argument("token without '=': " + std::string(token));
        const std::string_view name = token.substr(0, eq);
        const unsigned value = parseHex(token.substr(eq + 1));
        bool isRegister = false;
        forEachRegister([&](const auto& field) {
            if (name != field.name) return;
            auto& held = field.in(m.cpu);
            held = static_cast<std::remove_reference_t<decltype(held)>>(value);
            isRegister = true;
        });
        if (isRegister) continue;
        if (name == "CY") m.cpu.psw = withFlag(m.cpu.psw, 0x80, value != 0);
        else if (name == "AC") m.cpu.psw = withFlag(m.cpu.psw, 0x40, value != 0);
        else if (name == "OV") m.cpu.psw = withFlag(m.cpu.psw, 0x04, value != 0);
        else if (name.size() == 2 && name[0] == 'R' && name[1] >= '0' && name[1] <= '7')
            m.iram[bank | (name[1] - '0')] = static_cast<uint8_t>(value);
        else if (name[0] == 'I') m.iram[parseHex(name.substr(1)) & 0xFF] = static_cast<uint8_t>(value);
        else if (name[0] == 'S') m.sfr.at(static_cast<uint8_t>(parseHex(name.substr(1)))) = static_cast<uint8_t>(value);
        else if (name[0] == 'X') (*m.external)[parseHex(name.substr(1)) & 0xFFFF] = static_cast<uint8_t>(value);
        else if (name[0] == 'C') (*m.program)[parseHex(name.substr(1)) & 0xFFFF] = static_cast<uint8_t>(value);
        else throw std::invalid_argument("unknown name: " + std::string(name));
    }
}

// Everything a program can change, copied for comparison.
struct MachineImage {
    CpuState cpu;
    InternalRam iram{};
    SfrFile sfr;
    std::unique_ptr<MemoryBlock> program = std::make_unique<MemoryBlock>();
    std::unique_ptr<MemoryBlock> external = std::make_unique<MemoryBlock>();

    static MachineImage of(const Machine& m) {
        MachineImage image;
        image.cpu = m.cpu;
        image.iram = m.iram;
        image.sfr = m.sfr;
        *image.program = *m.program;
        *image.external = *m.external;
        return image;
    }
};

inline std::string hex(unsigned value, int digits) {
    static constexpr char digitChars[] = "0123456789ABCDEF";
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = digitChars[value & 0xF];
    return text;
}

// Lists every difference between two images, one line each.
inline std::string describeDifferences(const MachineImage& expected, const MachineImage& actual) {
    std::string out;
    auto note = [&out](std::string_view what, unsigned index, int indexDigits, unsigned want, unsigned got,
                       int digits) {
        if (want == got) return;
        out += "  ";
        out += what;
        if (indexDigits > 0) out += hex(index, indexDigits);
        out += ": expected " + hex(want, digits) + ", got " + hex(got, digits) + "\n";
    };
    forEachRegister([&](const auto& field) {
        note(field.name, 0, 0, field.in(expected.cpu), field.in(actual.cpu), field.digits);
    });
    for (unsigned i = 0; i < 256; ++i) note("I", i, 2, expected.iram[i], actual.iram[i], 2);
    for (unsigned i = 0; i < 128; ++i) note("S", 0x80 + i, 2, expected.sfr.bytes[i], actual.sfr.bytes[i], 2);
    if (*expected.program != *actual.program) {
        for (unsigned i = 0; i < 0x10000; ++i) note("C", i, 4, (*expected.program)[i], (*actual.program)[i], 2);
    }
    if (*expected.external != *actual.external) {
        for (unsigned i = 0; i < 0x10000; ++i) note("X", i, 4, (*expected.external)[i], (*actual.external)[i], 2);
    }
    return out;
}

inline uint8_t parityOf(uint8_t value) {
    unsigned ones = 0;
    for (; value != 0; value &= static_cast<uint8_t>(value - 1)) ++ones;
    return static_cast<uint8_t>(ones & 1);
}

inline void loadCode(Machine& m, uint16_t address, std::span<const uint8_t> bytes) {
    for (uint8_t byte : bytes) (*m.program)[address++] = byte;
}
inline void loadCode(Machine& m, uint16_t address, std::initializer_list<uint8_t> bytes) {
    loadCode(m, address, std::span<const uint8_t>(bytes.begin(), bytes.size()));
}

// A single step as run control makes it.
inline StepOutcome stepOnce(Machine& m) {
    beginRun(m);
    const StepOutcome outcome = stepInstruction(m);
    endRun(m);
    return outcome;
}

// A run of count instructions (0: until another stop) bracketed as run control does.
inline RunResult runFor(Machine& m, uint64_t count, std::span<const uint16_t> breakpoints = {},
                        bool stopOnSelfLoop = false) {
    RunLimits limits;
    limits.maxInstructions = count;
    limits.breakpoints = breakpoints;
    limits.stopOnSelfLoop = stopOnSelfLoop;
    beginRun(m);
    const RunResult result = runInstructions(m, limits);
    endRun(m);
    return result;
}

}  // namespace tarno::test

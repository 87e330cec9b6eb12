// The opcode table's operand facts held to what the observed step does. Each
// opcode runs on machines where its operand bytes, the bank's registers, the
// bytes R0 and R1 point at, the stack and the external bytes each lie at an
// address of their own, so that every access the step tells belongs to one
// fact, and the table must name exactly the accesses made.
#include <gtest/gtest.h>

#include <array>
#include <compare>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cpu/memory_access.h"
#include "cpu/opcode_table.h"
#include "machine_image.h"

namespace tarno::test {
namespace {

constexpr uint16_t start = 0x0100;
constexpr uint8_t bank = 0x08;  // PSW 08: registers at 08-0F
constexpr std::array<uint8_t, 2> pointed{0x50, 0x51};  // R0, R1
constexpr uint8_t stackPointer = 0x60;
constexpr uint8_t page = 0x12;  // P2, the high byte of MOVX [Ri]
constexpr uint16_t dataPointer = 0x2345;
constexpr uint8_t b = 0x07;

// The two bytes after the opcode, read as its direct operands where it has
// them: internal RAM away from the registers, pointers and stack, whose bits
// (30, 31) lie in byte 26; or P1 and P3, whose bits 90 and B0 lie in P1 and P3.
struct OperandBytes {
    const char* name;
    std::array<uint8_t, 2> bytes;
};
constexpr std::array<OperandBytes, 2> operandBytes{{{"internal", {0x30, 0x31}}, {"sfr", {0x90, 0xB0}}}};

// Each direct byte and bit byte holds one of these, so that JBC finds its bit
// set once and clear once.
constexpr std::array<uint8_t, 2> fills{0x00, 0xFF};
constexpr std::array<uint8_t, 8> accumulators{0x00, 0x01, 0x30, 0x5A, 0x7F, 0x80, 0xA5, 0xFF};

struct Access {
    AccessSpace space;
    uint16_t address;
    AccessKind kind;
    auto operator<=>(const Access&) const = default;
};
using Accesses = std::set<Access>;

std::string describe(const Accesses& accesses) {
    std::ostringstream out;
    for (const Access& a : accesses)
        out << accessSpaceName(a.space) << ':' << hex(a.address, 4) << (a.kind == AccessKind::Read ? " r" : " w")
            << "; ";
    return out.str();
}

void add(Accesses& set, AccessSpace space, uint16_t address, OperandUse use) {
    if (use.read) set.insert({space, address, AccessKind::Read});
    if (use.written) set.insert({space, address, AccessKind::Write});
}

// The accesses of one instruction, by the fact that accounts for them.
struct ByFact {
    Accesses direct;  // and whatever lies outside every other fact's place
    Accesses registers;
    Accesses indirect;
    Accesses external;
    Accesses program;
    Accesses stack;
};

// What the table says the instruction at start, with these operand bytes, reaches.
ByFact expectedOf(uint8_t opcode, const std::array<uint8_t, 2>& bytes) {
    const OperandFacts& facts = operandFacts(opcode);
    ByFact expected;
    for (const DirectOperand& operand : directOperands(opcode).operands) {
        if (operand.offset == 0) continue;
        const uint8_t value = bytes[operand.offset - 1];
        const OperandUse use{operand.read, operand.written};
        if (operand.bit) {
            add(expected.direct, AccessSpace::Bit, value, use);
            add(expected.direct, value < 0x80 ? AccessSpace::Internal : AccessSpace::Sfr, bitByteAddress(value), use);
        } else {
            add(expected.direct, value < 0x80 ? AccessSpace::Internal : AccessSpace::Sfr, value, use);
        }
    }
    add(expected.registers, AccessSpace::Internal, bank | (opcode & 7), facts.bankRegister);
    const unsigned ri = opcode & 1;
    if (facts.addressedByRi) add(expected.registers, AccessSpace::Internal, bank | ri, {.read = true});
    add(expected.indirect, AccessSpace::Internal, pointed[ri], facts.indirect);
    const auto externalAddress =
        facts.addressedByRi ? static_cast<uint16_t>(page << 8 | pointed[ri]) : dataPointer;
    add(expected.external, AccessSpace::Data, externalAddress, facts.external);
    for (unsigned i = 0; i < facts.pushes; ++i)
        expected.stack.insert({AccessSpace::Internal, static_cast<uint16_t>(stackPointer + 1 + i), AccessKind::Write});
    for (unsigned i = 0; i < facts.pops; ++i)
        expected.stack.insert({AccessSpace::Internal, static_cast<uint16_t>(stackPointer - i), AccessKind::Read});
    return expected;
}

class Sorter : public MemoryAccessObserver {
public:
    explicit Sorter(ByFact& into) : into_(into) {}
    void accessed(const MemoryAccess& a) override {
        const Access access{a.space, a.address, a.kind};
        const bool internal = a.space == AccessSpace::Internal;
        if (internal && a.address >= bank && a.address < bank + 8) into_.registers.insert(access);
        else if (internal && (a.address == pointed[0] || a.address == pointed[1])) into_.indirect.insert(access);
        else if (internal && a.address + 1 >= stackPointer && a.address <= stackPointer + 2u) into_.stack.insert(access);
        else if (a.space == AccessSpace::Data) into_.external.insert(access);
        else if (a.space == AccessSpace::Program) into_.program.insert(access);
        else into_.direct.insert(access);
    }

private:
    ByFact& into_;
};

// Everything the instruction can leave behind but A, and but P, which follows
// A, when A is to be left out.
struct Outcome {
    CpuState cpu;
    InternalRam iram{};
    std::array<uint8_t, 128> sfr{};
    std::array<uint8_t, 3> external{};
    bool operator==(const Outcome&) const = default;
};

constexpr std::array<uint16_t, 3> externalPlaces{dataPointer, page << 8 | pointed[0], page << 8 | pointed[1]};

uint8_t externalPattern(uint16_t address) { return static_cast<uint8_t>(address * 7 + 3); }

void prepare(Machine& m, uint8_t opcode, const std::array<uint8_t, 2>& bytes, uint8_t fill, uint8_t a) {
    loadCode(m, start, {opcode, bytes[0], bytes[1]});
    m.iram.fill(0x00);
    m.sfr.bytes.fill(0x00);
    m.iram[bank] = pointed[0];
    m.iram[bank + 1] = pointed[1];
    for (unsigned n = 2; n < 8; ++n) m.iram[bank + n] = static_cast<uint8_t>(0x40 + n);
    m.iram[pointed[0]] = 0x3C;
    m.iram[pointed[1]] = 0xC3;
    m.iram[stackPointer] = 0x12;
    m.iram[stackPointer - 1] = 0x34;
    for (uint8_t byte : bytes) {
        if (byte < 0x80) m.iram[byte] = fill;
        else m.sfr.at(byte) = fill;
        if (byte < 0x80) m.iram[bitByteAddress(byte)] = fill;
    }
    m.sfr.at(sfr::P2) = page;
    for (uint16_t place : externalPlaces) (*m.external)[place] = externalPattern(place);
    m.cpu = CpuState{a, b, bank, stackPointer, dataPointer, start};
    m.flags = ArithmeticFlags{};
    m.trace = TraceBuffer{};
}

Outcome outcomeOf(const Machine& m, bool withA) {
    Outcome outcome;
    outcome.cpu = m.cpu;
    if (!withA) {
        outcome.cpu.a = 0;
        outcome.cpu.psw &= 0xFE;
    }
    outcome.iram = m.iram;
    outcome.sfr = m.sfr.bytes;
    outcome.sfr[sfr::ACC - 0x80] = 0;
    outcome.sfr[sfr::PSW - 0x80] = 0;
    for (std::size_t i = 0; i < externalPlaces.size(); ++i) outcome.external[i] = (*m.external)[externalPlaces[i]];
    return outcome;
}

void expectSame(const char* fact, const Accesses& expected, const Accesses& made, const std::string& where) {
    EXPECT_EQ(describe(expected), describe(made)) << where << ": " << fact << " (the table's, then the step's)";
}

TEST(OperandFacts, NameExactlyTheAccessesTheObservedStepMakes) {
    Machine m;
    resetProcessor(m);
    // Program bytes that differ from place to place, so that MOVC's reads
    // depend on A.
    for (unsigned i = 0; i < 0x10000; ++i) (*m.program)[i] = static_cast<uint8_t>(i * 13 + 5);
    for (unsigned code = 0; code < 0x100; ++code) {
        const auto opcode = static_cast<uint8_t>(code);
        const OperandFacts& facts = operandFacts(opcode);
        for (const OperandBytes& operands : operandBytes) {
            const std::string where = "opcode " + hex(opcode, 2) + " with " + operands.name + " operands " +
                                      hex(operands.bytes[0], 2) + " " + hex(operands.bytes[1], 2);
            const ByFact expected = expectedOf(opcode, operands.bytes);
            ByFact made;
            bool changesA = false;
            std::vector<Outcome> withA;
            std::vector<Outcome> withoutA;
            for (uint8_t fill : fills) {
                for (uint8_t a : accumulators) {
                    prepare(m, opcode, operands.bytes, fill, a);
                    Sorter sorter(made);
                    beginRun(m);
                    const StepOutcome outcome = stepObserved(m, sorter);
                    endRun(m);
                    ASSERT_EQ(outcome == StepOutcome::UndefinedOpcode, opcode == 0xA5) << where;
                    changesA = changesA || m.cpu.a != a;
                    withA.push_back(outcomeOf(m, true));
                    withoutA.push_back(outcomeOf(m, false));
                }
            }
            expectSame("direct operands", expected.direct, made.direct, where);
            expectSame("bank registers", expected.registers, made.registers, where);
            expectSame("[R0] and [R1]", expected.indirect, made.indirect, where);
            expectSame("MOVX", expected.external, made.external, where);
            expectSame("stack", expected.stack, made.stack, where);
            EXPECT_EQ(facts.readsProgram, !made.program.empty()) << where << ": MOVC's read";
            for (const Access& access : made.program) EXPECT_EQ(access.kind, AccessKind::Read) << where;

            EXPECT_EQ(facts.accumulator.written, changesA) << where << ": A written";
            // Where A is kept, it stands after as it stood before; only what
            // else the instruction leaves can tell whether it read A.
            const std::vector<Outcome>& outcomes = changesA ? withA : withoutA;
            bool dependsOnA = false;
            for (std::size_t fill = 0; fill < fills.size(); ++fill) {
                const std::size_t first = fill * accumulators.size();
                for (std::size_t i = 1; i < accumulators.size(); ++i)
                    dependsOnA = dependsOnA || outcomes[first + i] != outcomes[first];
            }
            EXPECT_EQ(facts.accumulator.read, dependsOnA) << where << ": A read";
        }
    }
}

// The timed loop's handlers ask for one opcode's facts as a constant.
template <uint8_t Opcode>
constexpr bool writesADirectOperand() {
    if constexpr (hasDirectOperand(Opcode)) {
        for (const DirectOperand& operand : directOperands(Opcode).operands)
            if (operand.written) return true;
    }
    return false;
}
static_assert(writesADirectOperand<0x85>() && !writesADirectOperand<0xE5>() && !writesADirectOperand<0x00>());

}  // namespace
}  // namespace tarno::test

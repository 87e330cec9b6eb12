// The opcode table's facts about control flow, program-memory writes and
// machine cycles, which the run loop, its self-loop test and the pair
// chooser read instead of deciding by opcode numbers or mnemonics.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cpu/opcode_table.h"
#include "machine_image.h"

namespace tarno::test {
namespace {

// The opcodes for which a fact holds, as two hex digits each.
template <class Fact>
std::vector<std::string> opcodesWhere(Fact fact) {
    std::vector<std::string> found;
    for (unsigned opcode = 0; opcode < 256; ++opcode) {
        if (fact(opcodeFacts(static_cast<uint8_t>(opcode)))) found.push_back(hex(opcode, 2));
    }
    return found;
}

const std::vector<std::string> ajmps{"01", "21", "41", "61", "81", "A1", "C1", "E1"};
const std::vector<std::string> acalls{"11", "31", "51", "71", "91", "B1", "D1", "F1"};

TEST(OpcodeFacts, TheUnconditionalJumpsAreSjmpAjmpLjmpAndJmpIndirect) {
    std::vector<std::string> expected{"01", "02", "21", "41", "61", "73", "80", "81", "A1", "C1", "E1"};
    EXPECT_EQ(opcodesWhere([](const OpcodeFacts& f) { return f.unconditionalJump; }), expected);
}

TEST(OpcodeFacts, OnlyTheMovxWritesCanWriteProgramMemory) {
    const std::vector<std::string> expected{"F0", "F2", "F3"};
    EXPECT_EQ(opcodesWhere([](const OpcodeFacts& f) { return f.writesCodeWhenOverlapped; }), expected);
}

// Jumps, calls, returns and A5 never go on to the next instruction; the
// conditional branches may or may not; every other opcode always does.
TEST(OpcodeFacts, FallingThroughAndTransferringControlSplitTheOpcodes) {
    std::vector<std::string> never = ajmps;
    never.insert(never.end(), acalls.begin(), acalls.end());
    never.insert(never.end(), {"02", "12", "22", "32", "73", "80", "A5"});
    std::sort(never.begin(), never.end());
    EXPECT_EQ(opcodesWhere([](const OpcodeFacts& f) { return !f.fallsThrough; }), never);

    const std::vector<std::string> branches{"10", "20", "30", "40", "50", "60", "70", "B4", "B5", "B6", "B7", "B8",
                                            "B9", "BA", "BB", "BC", "BD", "BE", "BF", "D5", "D8", "D9", "DA", "DB",
                                            "DC", "DD", "DE", "DF"};
    EXPECT_EQ(opcodesWhere([](const OpcodeFacts& f) { return f.fallsThrough && f.transfersControl; }), branches);
    for (unsigned opcode = 0; opcode < 256; ++opcode) {
        const OpcodeFacts& f = opcodeFacts(static_cast<uint8_t>(opcode));
        EXPECT_EQ(f.transfersControl, f.kind != OpcodeKind::Plain && f.kind != OpcodeKind::Undefined)
            << hex(opcode, 2);
    }
}

TEST(OpcodeFacts, PairsBeginOnlyWithStraightInstructionsThatLeaveCodeAlone) {
    for (unsigned opcode = 0; opcode < 256; ++opcode) {
        const auto code = static_cast<uint8_t>(opcode);
        const OpcodeFacts& f = opcodeFacts(code);
        const bool straight = f.kind == OpcodeKind::Plain && opcode != 0xF0 && opcode != 0xF2 && opcode != 0xF3;
        EXPECT_EQ(beginsPair(code), straight) << hex(opcode, 2);
    }
}

// The plain 16 x 16 grid of machine cycles in the timing reference: a row
// "| 8_ | 2 | 2 | ... |" per high nibble, "–" for the reserved A5.
std::vector<int> referenceCycles(const std::filesystem::path& sheet) {
    std::ifstream in(sheet);
    std::vector<int> cycles;
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() < 6 || line.compare(0, 2, "| ") != 0 || line.compare(3, 3, "_ |") != 0) continue;
        std::vector<std::string> cells;
        std::stringstream row(line.substr(6));
        std::string cell;
        while (std::getline(row, cell, '|')) {
            const auto first = cell.find_first_not_of(' ');
            if (first == std::string::npos) continue;
            cells.push_back(cell.substr(first, cell.find_last_not_of(' ') - first + 1));
        }
        // The grid's cells are single figures; the table above it holds mnemonics.
        if (cells.size() != 16 || cells[0].size() > 1) continue;
        for (const std::string& c : cells) cycles.push_back(c == "1" || c == "2" || c == "4" ? c[0] - '0' : 0);
    }
    return cycles;
}

TEST(OpcodeFacts, MachineCyclesAreTheTimingReferences) {
    const std::filesystem::path sheet = std::filesystem::path(TARNO_SHARED_DIR) / "reference" / "mcs51-timing.md";
    if (!std::filesystem::exists(sheet)) GTEST_SKIP() << "no timing reference at " << sheet;
    const std::vector<int> cycles = referenceCycles(sheet);
    ASSERT_EQ(cycles.size(), 256u) << "the 16 x 16 grid of " << sheet;
    for (unsigned opcode = 0; opcode < 256; ++opcode) {
        EXPECT_EQ(opcodeFacts(static_cast<uint8_t>(opcode)).cycles, cycles[opcode])
            << hex(opcode, 2) << " " << opcodeFacts(static_cast<uint8_t>(opcode)).pattern;
    }
}

}  // namespace
}  // namespace tarno::test

/*
 * Checks the table of 8051 register names and the formatter that prints a direct address through
 * it. One reference list drives all three tests: the first compares the table with it entry by
 * entry, the second rebuilds the packed byte form from it, and the third derives the expected text
 * for each of the 256 byte values.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "views/sfr_names.h"

namespace tarno::test {
namespace {

// The order is part of the table: the register and SFR windows rely on it.
constexpr std::array<SfrName, 26> expectedEntries{{
    {0xE0, "A"},    {0xF0, "B"},    {0xD0, "PSW"},   {0x81, "SP"},     {0x82, "DPL"},    {0x83, "DPH"},
    {0x80, "P0"},   {0x90, "P1"},   {0xA0, "P2"},    {0xB0, "P3"},     {0xB8, "IP"},     {0xA8, "IE"},
    {0x89, "TMOD"}, {0x88, "TCON"}, {0xC8, "T2CON"}, {0x8C, "TH0"},    {0x8A, "TL0"},    {0x8D, "TH1"},
    {0x8B, "TL1"},  {0xCD, "TH2"},  {0xCC, "TL2"},   {0xCB, "RCAP2H"}, {0xCA, "RCAP2L"}, {0x98, "SCON"},
    {0x99, "SBUF"}, {0x87, "PCON"},
}};

TEST(SfrNameTable, EntriesInTheirFixedOrder) {
    for (std::size_t k = 0; k < expectedEntries.size(); ++k) {
        EXPECT_EQ(SfrNameTable::entries[k].address, expectedEntries[k].address) << k;
        EXPECT_EQ(SfrNameTable::entries[k].name, expectedEntries[k].name) << k;
    }
    // P0 is entry 6, after the six CPU registers A to DPH, so a name inserted ahead of it has to
    // move this index too.
    EXPECT_EQ(SfrNameTable::entries[SfrNameTable::firstSfrWindowEntry].name, "P0");
}

TEST(SfrNameTable, StoredAsAddressBytesBeforeTheirNamesEndedByZero) {
    std::string expected;
    for (const SfrName& entry : expectedEntries) {
        expected += static_cast<char>(entry.address);
        expected += entry.name;
    }
    // The terminator counts in the comparison, so the stored bytes must end in exactly one zero
    // right after PCON.
    expected += '\0';
    EXPECT_EQ(SfrNameTable::bytes, expected);
}

std::string formatted(uint8_t address) {
    // Eight characters hold the '<' and the longest name, RCAP2H, with one to spare.
    std::array<char, 8> buffer{};
    FixedText text(buffer);
    // This character must survive, which shows that the formatter appends to the text it is given.
    text.append('<');
    formatDirectAddress(address, text);
    return std::string(text.view());
}

// Named addresses print their name, every other byte (internal RAM below 80
// and the unnamed SFR addresses) its two upper-case digits.
TEST(FormatDirectAddress, EveryByteValue) {
    for (unsigned address = 0; address < 256; ++address) {
        std::string expected = "<";
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", address);
        expected += digits;
        for (const SfrName& entry : expectedEntries) {
            if (entry.address == address) expected = std::string("<").append(entry.name);
        }
        EXPECT_EQ(formatted(static_cast<uint8_t>(address)), expected);
    }
    EXPECT_EQ(formatted(0x60), "<60");
    EXPECT_EQ(formatted(0xC0), "<C0");
    EXPECT_EQ(formatted(0xE0), "<A");
}

}  // namespace
}  // namespace tarno::test

#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "views/fixed_text.h"

namespace tarno {

struct SfrName {
    uint8_t address;  // a direct address from 80 up
    std::string_view name;
};

namespace sfr_name_detail {

// Each name preceded by its address byte. The names are below 80 and the
// addresses from 80 up, so an address byte also ends the name before it; a 0
// byte ends the last.
inline constexpr char bytes[] =
    "\xE0" "A" "\xF0" "B" "\xD0" "PSW" "\x81" "SP" "\x82" "DPL" "\x83" "DPH"
    "\x80" "P0" "\x90" "P1" "\xA0" "P2" "\xB0" "P3" "\xB8" "IP" "\xA8" "IE"
    "\x89" "TMOD" "\x88" "TCON" "\xC8" "T2CON" "\x8C" "TH0" "\x8A" "TL0" "\x8D" "TH1"
    "\x8B" "TL1" "\xCD" "TH2" "\xCC" "TL2" "\xCB" "RCAP2H" "\xCA" "RCAP2L"
    "\x98" "SCON" "\x99" "SBUF" "\x87" "PCON";

template <std::size_t N>
constexpr std::array<SfrName, N> decode(std::string_view table) {
    std::array<SfrName, N> entries{};
    std::size_t at = 0;
    for (SfrName& entry : entries) {
        entry.address = static_cast<uint8_t>(table[at]);
        std::size_t end = at + 1;
        while (static_cast<uint8_t>(table[end]) < 0x80 && table[end] != '\0') ++end;
        entry.name = table.substr(at + 1, end - at - 1);
        at = end;
    }
    return entries;
}

}  // namespace sfr_name_detail

// The 26 special-function registers known by name, in their fixed order: the
// register window shows the first six, the SFR window lists the rest from P0 on.
struct SfrNameTable {
    static constexpr std::size_t size = 26;
    // The stored form, its terminating 0 included.
    static constexpr std::string_view bytes{sfr_name_detail::bytes, sizeof sfr_name_detail::bytes};
    static constexpr std::array<SfrName, size> entries = sfr_name_detail::decode<size>(bytes);
    static constexpr std::size_t firstSfrWindowEntry = 6;  // "P0"

    // What the SFR window lists: the entries from P0 on.
    static constexpr std::span<const SfrName> sfrWindowEntries() {
        return std::span<const SfrName>(entries).subspan(firstSfrWindowEntry);
    }

    // The name of a direct address. Addresses below 80 are internal RAM and
    // never have one, nor have the unnamed SFR addresses.
    static constexpr std::optional<std::string_view> nameOf(uint8_t address) {
        if (address < 0x80) return std::nullopt;
        for (const SfrName& entry : entries) {
            if (entry.address == address) return entry.name;
        }
        return std::nullopt;
    }
};

static_assert(SfrNameTable::entries.back().name == "PCON" && SfrNameTable::bytes.back() == '\0',
              "26 entries, the last PCON, then the 0 byte");
static_assert(SfrNameTable::entries[SfrNameTable::firstSfrWindowEntry].name == "P0");

// Appends the register's name when the address has one, otherwise the
// address as two hexadecimal digits.
void formatDirectAddress(uint8_t address, FixedText& text);

}  // namespace tarno

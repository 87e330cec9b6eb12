/*
 * Looks up machine registers and single bytes of memory by name. Both functions search a table,
 * build a Location from the matching entry and let valueAt make the Value. An unknown register
 * gives nothing, while an unknown memory or an address outside its range gives an error value.
 */
#include "debugger/machine_names.h"

#include <array>
#include <cstdio>

#include "cpu/sfr_addresses.h"
#include "debugger/c_types.h"
#include "debugger/concat.h"

namespace tarno {
namespace {

struct RegisterName {
    std::string_view name;
    Space space;
    std::array<uint8_t, 2> places;  // the SFR of each byte, least significant first
    uint8_t size;
};

// DPTR lists DPL before DPH because places run from the least significant byte. The zeros are
// filler: size tells how many places count, and a Pc location is not read through places.
constexpr RegisterName registerNames[] = {
    {"A", Space::Sfr, {sfr::ACC, 0}, 1},     {"B", Space::Sfr, {sfr::B, 0}, 1},
    {"PSW", Space::Sfr, {sfr::PSW, 0}, 1},   {"SP", Space::Sfr, {sfr::SP, 0}, 1},
    {"DPL", Space::Sfr, {sfr::DPL, 0}, 1},   {"DPH", Space::Sfr, {sfr::DPH, 0}, 1},
    {"DPTR", Space::Sfr, {sfr::DPL, sfr::DPH}, 2}, {"PC", Space::Pc, {0, 0}, 2},
};

struct MemoryName {
    std::string_view word;
    Space space;
    uint32_t first;
    uint32_t last;
};

constexpr MemoryName memoryNames[] = {
    {"", Space::Idata, 0x00, 0xFF},       {"idata", Space::Idata, 0x00, 0xFF},
    {"xdata", Space::Xdata, 0x0000, 0xFFFF}, {"code", Space::Code, 0x0000, 0xFFFF},
    {"sfr", Space::Sfr, 0x80, 0xFF},
};

std::string hexText(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(value));
    return text;
}

}  // namespace

std::optional<Value> registerValue(const Machine& m, std::string_view name) {
    // R0-R7: internal RAM of the bank PSW selects.
    if (name.size() == 2 && name[0] == 'R' && name[1] >= '0' && name[1] <= '7') {
        // PSW masked with 0x18 is already the bank's first address, as a bank has eight registers:
        // with PSW at 0x08, R3 is byte 0x0B.
        Location where{.space = Space::Registers, .size = 1};
        where.places[0] = static_cast<uint8_t>((m.cpu.psw & 0x18) + (name[1] - '0'));
        return valueAt(m, integerType(1, false), "", where);
    }
    for (const RegisterName& r : registerNames) {
        if (r.name != name) continue;
        Location where{.space = r.space, .size = r.size};
        where.places[0] = r.places[0];
        where.places[1] = r.places[1];
        return valueAt(m, integerType(r.size, false), "", where);
    }
    return std::nullopt;
}

Value memoryByte(const Machine& m, std::string_view word, int64_t address) {
    for (const MemoryName& memory : memoryNames) {
        if (memory.word != word) continue;
        // The comparison is made in int64_t, so -1 is refused here, before the cast below could
        // turn it into 0xFFFFFFFF.
        if (address < memory.first || address > memory.last)
            return errorValue(concat({word.empty() ? "internal RAM" : word, " is read at ", hexText(memory.first), "-",
                                      hexText(memory.last)}));
        Location where{.space = memory.space, .address = static_cast<uint32_t>(address), .size = 1};
        // byteAddress takes an Sfr byte from places, not from address; without this line
        // readLocation would find place 0 and read SFR 0x80 for every address.
        if (memory.space == Space::Sfr) where.places[0] = static_cast<uint8_t>(address);
        return valueAt(m, integerType(1, false), "", where);
    }
    return errorValue(concat({"no memory is named ", word}));
}

}  // namespace tarno

/*
 * Reads a value's bytes out of the machine from its Location and words that place for a user.
 * byteAddress turns a byte's index into an address, by wrapping arithmetic in a memory and from
 * the places list for Sfr and Registers, whose bytes need not be adjacent. readLocation asks it
 * for each byte and partOf uses it to move the start of a memory location, while Bit and Pc are
 * read without it.
 */
#include "debugger/location.h"

#include <algorithm>
#include <cstdio>

#include "cpu/sfr_peek.h"

namespace tarno {
namespace {

// No value is larger than the largest memory.
constexpr uint32_t mostBytes = 0x10000;

std::string hexText(uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
    return text;
}

// Bits below 0x80 lie in bytes 20-2F: bit 0x22 is bit 2 of byte 0x24. For the others, clearing the
// low three bits gives the SFR's address: bit 0x8C is bit 4 of SFR 0x88.
int bitOf(const Machine& m, uint32_t bit) {
    if (bit < 0x80) return (m.iram[0x20 + bit / 8] >> (bit % 8)) & 1;
    return (peekSfr(m, static_cast<uint8_t>(bit & 0xF8)) >> (bit & 7)) & 1;
}

}  // namespace

bool isMemory(Space space) {
    switch (space) {
        case Space::Data:
        case Space::Idata:
        case Space::Pdata:
        case Space::Xdata:
        case Space::Code: return true;
        default: return false;
    }
}

std::string_view spaceName(Space space) {
    switch (space) {
        case Space::None: return "nowhere";
        case Space::Data: return "data";
        case Space::Idata: return "idata";
        case Space::Pdata: return "pdata";
        case Space::Xdata: return "xdata";
        case Space::Code: return "code";
        case Space::Sfr: return "sfr";
        case Space::Registers: return "registers";
        case Space::Bit: return "bit";
        case Space::Pc: return "pc";
    }
    return "nowhere";
}

uint32_t byteAddress(const Location& where, uint32_t i) {
    switch (where.space) {
        case Space::Data:
        case Space::Idata: return (where.address + i) & 0xFF;
        // Only the low byte moves, so the page stays: byte 1 of a value at 0x12FF is at 0x1200.
        case Space::Pdata: return (where.address & 0xFF00) | ((where.address + i) & 0xFF);
        case Space::Xdata:
        case Space::Code: return (where.address + i) & 0xFFFF;
        case Space::Sfr:
        case Space::Registers: return i < mostPlaces ? where.places[i] : 0;
        default: return where.address;
    }
}

Location partOf(const Location& whole, uint32_t offset, uint32_t size) {
    Location part = whole;
    part.size = size;
    // A part is whole bytes, so a bit field of the whole must not carry over to it.
    part.bitStart = 0;
    part.bitWidth = 0;
    switch (whole.space) {
        case Space::Sfr:
        case Space::Registers:
            part.places.fill(0);
            // Moves the wanted places to the front and leaves the rest 0: one byte at offset 1 of
            // places 8A, 8C gives 8C alone.
            for (uint32_t i = 0; i < size && offset + i < mostPlaces; ++i) part.places[i] = whole.places[offset + i];
            break;
        default:
            if (isMemory(whole.space)) part.address = byteAddress(whole, offset);
            break;
    }
    return part;
}

std::vector<uint8_t> readLocation(const Machine& m, const Location& where) {
    std::vector<uint8_t> bytes;
    // Without the limit, a size near 2^32 would reserve gigabytes.
    const uint32_t size = std::min(where.size, mostBytes);
    switch (where.space) {
        case Space::None: return bytes;
        case Space::Bit: return {static_cast<uint8_t>(bitOf(m, where.address))};
        case Space::Pc: return {static_cast<uint8_t>(m.cpu.pc), static_cast<uint8_t>(m.cpu.pc >> 8)};
        default: break;
    }
    bytes.reserve(size);
    for (uint32_t i = 0; i < size; ++i) {
        const uint32_t at = byteAddress(where, i);
        switch (where.space) {
            case Space::Data:
            case Space::Idata:
            case Space::Registers: bytes.push_back(m.iram[at & 0xFF]); break;
            case Space::Pdata:
            case Space::Xdata: bytes.push_back((*m.external)[at & 0xFFFF]); break;
            case Space::Code: bytes.push_back((*m.program)[at & 0xFFFF]); break;
            case Space::Sfr:
                // No address is listed past mostPlaces, so a longer value ends here with fewer
                // bytes than its size; go by the vector's length.
                if (i >= mostPlaces) return bytes;
                bytes.push_back(peekSfr(m, static_cast<uint8_t>(at | 0x80)));
                break;
            default: return bytes;
        }
    }
    return bytes;
}

std::string locationText(const Location& where) {
    switch (where.space) {
        case Space::None: return "nowhere";
        case Space::Pc: return "PC";
        case Space::Bit: return "bit " + hexText(where.address, 2);
        case Space::Sfr:
        case Space::Registers: {
            const bool sfr = where.space == Space::Sfr;
            std::string text = sfr ? "sfr:" : "";
            for (uint32_t i = 0; i < where.size && i < mostPlaces; ++i) {
                if (i != 0) text += ',';
                text += sfr ? hexText(where.places[i], 2) : std::string("R") + std::to_string(where.places[i] & 7);
            }
            // Register places are internal RAM addresses, eight to a bank: 0x0F is R7 of bank 1.
            // The first byte's bank is shown for the whole value.
            if (!sfr) text += " of bank " + std::to_string((where.places[0] >> 3) & 3);
            return text;
        }
        case Space::Xdata:
        case Space::Code:
        case Space::Pdata: return std::string(spaceName(where.space)) + ":" + hexText(where.address, 4);
        default: return std::string(spaceName(where.space)) + ":" + hexText(where.address, 2);
    }
}

}  // namespace tarno

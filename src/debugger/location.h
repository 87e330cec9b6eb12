#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/state.h"

// Where a value lives in the machine: enough to read it again, and to write
// it, byte by byte or, for a bit field, bit by bit.
namespace tarno {

enum class Space : uint8_t {
    None,       // a value computed from others lives nowhere
    Data,       // internal RAM, SDCC's __data (the direct bytes 00-7F)
    Idata,      // internal RAM 00-FF as @R0 reaches it: the stack frames too
    Pdata,      // one page of external RAM, as MOVX @R0 reaches it
    Xdata,      // external RAM
    Code,       // program memory
    Sfr,        // special-function registers, one address per byte
    Registers,  // R0-R7 of a bank, one internal RAM address per byte
    Bit,        // one bit: 00-7F in bytes 20-2F, 80-FF in the SFRs
    Pc,         // the program counter, in no memory
};

// The most bytes a Sfr or Registers location lists: a long long in registers.
inline constexpr std::size_t mostPlaces = 8;

struct Location {
    Space space = Space::None;
    // The first byte's address (a Pdata one with its page), a bit's number for Bit.
    uint32_t address = 0;
    uint32_t size = 0;  // bytes
    // Sfr and Registers: each byte's own address, least significant first
    // (an __sfr16 at 8C8A is TL0 8A, then TH0 8C).
    std::array<uint8_t, mostPlaces> places{};
    // A bit field of those bytes; a width of 0 is the whole bytes.
    uint8_t bitStart = 0;
    uint8_t bitWidth = 0;
};

// Memory that one address reaches; internal RAM holds data, idata and registers.
bool isMemory(Space space);
// "data", "xdata", ... as the pointers are shown.
std::string_view spaceName(Space space);

// The address of byte i of a memory location, wrapped as the memory wraps
// (internal RAM at FF, a pdata page at the end of the page).
uint32_t byteAddress(const Location& where, uint32_t i);
// Bytes [offset, offset + size) of a location (a member, an element).
Location partOf(const Location& whole, uint32_t offset, uint32_t size);

// The bytes there as a program's read would find them, least significant
// first, without side effects; a Bit location gives one byte, 0 or 1.
std::vector<uint8_t> readLocation(const Machine& m, const Location& where);

// Where, for a user: "xdata:0x0010", "R7", "sfr:0x8A,0x8C", "bit 0x22".
std::string locationText(const Location& where);

}  // namespace tarno

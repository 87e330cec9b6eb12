#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "cpu/state.h"
#include "debugger/value.h"

// The machine's own names in an expression: the registers (R0-R7 of the
// bank PSW selects, A, B, PSW, SP, DPTR, DPL, DPH, PC) and the memories a
// byte is read from by its address (`[0x30]`, `idata[..]`, `xdata[..]`,
// `code[..]`, `sfr[0x90]`).
namespace tarno {

// A register's value, where it lives; nothing when the name is no register's.
std::optional<Value> registerValue(const Machine& m, std::string_view name);

// The byte of a memory at an address; an error past the memory's addresses.
// `word` is the memory's word before `[`, empty for internal RAM.
Value memoryByte(const Machine& m, std::string_view word, int64_t address);

}  // namespace tarno

#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/stop_conditions.h"
#include "symbols/program_symbols.h"

// Places typed by name or by number: the addresses the prompts ask for, and
// the breakpoints and watchpoints of B, R, H, W, --break and --watch.
namespace tarno {

// The one rule for a place typed where a number could stand: a name when the
// program's symbols have anything of that name, else hexadecimal (with or
// without 0x) up to maximum. `add` is the function add in a program that has
// one and 0ADD in one that has not; where both readings exist, the note says
// which was taken and how to write the other.
struct PlaceReading {
    bool isName = false;
    std::optional<uint32_t> number;  // when it is no name
    std::string note;
};
PlaceReading readPlace(const ProgramSymbols* symbols, std::string_view text, uint32_t maximum);

// What an address prompt gives: Enter alone, Esc, or the addresses typed.
enum class AddressAnswer : uint8_t { EnterAlone, Escaped, Accepted, Unknown };

struct AddressEntry {
    AddressAnswer answer = AddressAnswer::EnterAlone;
    std::vector<uint16_t> addresses;  // lowest first; a C line can have several
    std::string message;              // why Unknown: "No symbol foo"
    std::string note;                 // a name taken before a number, for the message line
    bool dataVariable = false;        // Unknown because the name is a variable, where code was asked
};

// What the address is for: any memory (the editors, the code window), or
// code (a breakpoint), where a variable's address would be a wrong one.
enum class AddressUse : uint8_t { Any, Code };

// The addresses a text stands for in a program's symbols: a name (`main`,
// `_ticks`, `sum_to.s`), a C line (`demo.c:27`), or hexadecimal, by readPlace.
// For code a data variable or a constant is refused, saying where it is.
AddressEntry resolveAddress(const ProgramSymbols* symbols, std::string_view text, AddressUse use = AddressUse::Any);

// A breakpoint as H and --break take it: PLACE[:CONDITION][#N], PLACE an
// address, a name or a C line. One entry per address of the place (a C
// line can have several), each with the condition and count; none after an
// error. needsSymbols: the place is a name or line that only symbols can
// give, and none were given.
struct TypedBreakpoints {
    std::vector<BreakpointCondition> breakpoints;
    bool conditional = false;  // a condition or a count was given
    std::string note;
    std::string error;
    bool dataVariable = false;
    bool needsSymbols = false;
};
TypedBreakpoints readBreakpoint(const ProgramSymbols* symbols, std::string_view text);

// A watchpoint as W and --watch take it: SPACE:ADDR[:r|w][TEST] as before,
// NAME[:r|w][TEST] for a variable in its own space, one watchpoint for each
// of its bytes, or SPACE:NAME for a name whose space the symbols leave open.
// A name is found as E finds it at the pc.
struct TypedWatchpoints {
    std::vector<Watchpoint> watchpoints;
    std::string note;
    std::string error;
    bool needsSymbols = false;
};
TypedWatchpoints readWatchpoint(const ProgramSymbols* symbols, std::string_view text, uint16_t pc);

}  // namespace tarno

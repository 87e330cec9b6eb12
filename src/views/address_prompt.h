#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "views/view_context.h"

namespace tarno {

// What an address prompt gives: Enter alone, Esc, or the addresses typed.
enum class AddressAnswer : uint8_t { EnterAlone, Escaped, Accepted, Unknown };

struct AddressEntry {
    AddressAnswer answer = AddressAnswer::EnterAlone;
    std::vector<uint16_t> addresses;  // lowest first; a C line can have several
    std::string message;              // why Unknown: "No symbol foo"
};

// The addresses a text stands for in a program's symbols: a name (`main`,
// `_ticks`, `sum_to.s`), a C line (`demo.c:27`), or hexadecimal. A name that
// could be read as hexadecimal (`add`) is the name when the program has it.
AddressEntry resolveAddress(const ProgramSymbols* symbols, std::string_view text);

// A prompt for an address. Without symbols it is enterNumber's; with them it
// also takes names and C lines, and an unknown one answers Unknown with the
// message for the message window.
AddressEntry enterAddress(ViewContext& view, std::string_view prompt);

// The same, written into a single value as enterNumber does: the first
// address. An unknown name is told in the message window and leaves the value.
int enterAddressValue(ViewContext& view, std::string_view prompt, uint16_t& value);

}  // namespace tarno

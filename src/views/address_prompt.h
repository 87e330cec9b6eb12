#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "views/named_places.h"
#include "views/view_context.h"

namespace tarno {

// A prompt for an address. Without symbols it is enterNumber's; with them it
// also takes names and C lines, and an unknown one answers Unknown with the
// message for the message window.
AddressEntry enterAddress(ViewContext& view, std::string_view prompt, AddressUse use = AddressUse::Any);

// The same, written into a single value as enterNumber does: the first
// address. An unknown name is told in the message window and leaves the value.
int enterAddressValue(ViewContext& view, std::string_view prompt, uint16_t& value);

}  // namespace tarno

/*
 * Writes a direct address as text: E0 becomes A, while 30, which has no name, stays 30.
 */
#include "views/sfr_names.h"

namespace tarno {

void formatDirectAddress(uint8_t address, FixedText& text) {
    if (const std::optional<std::string_view> name = SfrNameTable::nameOf(address)) {
        text.append(*name);
    } else {
        text.appendHex(address, 2);
    }
}

}  // namespace tarno

#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "cpu/timed_state.h"

namespace tarno {

// A --pins file: one change a line, "CYCLE PIN LEVEL" (120000 P3.2 0), the
// cycle in decimal machine cycles from reset, the pin a port bit P0.0-P3.7
// or one of INT0, INT1, T0, T1, T2, T2EX, the level 0 or 1. Blank lines and
// lines starting with # are skipped. The changes come back in order of
// cycle, those of one cycle in the file's order.
struct PinFileParse {
    std::vector<PinChange> changes;
    std::string error;  // "LINE: why" when the text is not a pin file
};
PinFileParse parsePinText(std::string_view text);

// Reads and parses the file; the error names the file.
PinFileParse readPinFile(const std::string& path);

}  // namespace tarno

#pragma once
#include <bitset>
#include <cstdint>
#include <vector>

#include "snapshot.h"

namespace tarno::conformance {

// A random program that ends at `end`, on an A5 or in a jump to itself,
// whatever its data: jumps go forward except the bounded loops, and calls
// return.
struct GeneratedProgram {
    uint64_t seed = 0;
    uint16_t origin = 0;  // first byte, and where execution starts
    uint16_t end = 0;     // the A5 or the jump to itself that stops it
    bool endsInSelfLoop = false;
    std::vector<uint8_t> code;
    XramWindow window;
    std::bitset<256> opcodes;  // opcodes placed as instructions
};

GeneratedProgram generateProgram(uint64_t seed);

// Each program's seed, derived from a run's base seed so that any one
// program can be regenerated from its number alone.
uint64_t programSeed(uint64_t baseSeed, uint64_t index);

}  // namespace tarno::conformance

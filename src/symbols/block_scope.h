#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "symbols/program_symbols.h"

// Which block of a function the pc stands in, and so which of the function's
// locals are in scope there.
//
// SDCC numbers the `{ }` blocks of a module in source order, each child after
// its parent, and writes each local's block and nesting level in its name
// (`$2_0$7`). Those two facts rebuild the tree: block A holds block B exactly
// when A < B and every block numbered after A up to B is nested deeper than
// A. The levels are exact for the blocks that declare a variable; the other
// blocks get theirs from the line records that name them. A block that no
// record names (an `if` body that holds only a loop) leaves the tree open
// there, and the answer is Unsure rather than a guess.
//
// The pc's block is the one its line record names. A line with records of
// several blocks (a `for` header: the start in one, the step in another) may
// be in any of them; SDCC also writes the start of a loop under the block
// around it. Each of those blocks must agree for a Yes or a No.
namespace tarno {

enum class InScope : uint8_t { Yes, No, Unsure };

class FunctionBlocks {
public:
    FunctionBlocks(const ProgramSymbols& symbols, const CodeLabel& function);

    // Whether a local of this function is in scope at the pc.
    InScope scopeAt(const Variable& local, uint16_t pc) const;
    // The first C line of a block or of the blocks inside it, to name the
    // block by; nullptr when no record names one.
    const CLine* firstLine(uint32_t block) const;

private:
    InScope holds(uint32_t outer, uint32_t outerLevel, uint32_t inner) const;
    std::vector<uint32_t> blocksAt(uint16_t pc) const;

    const ProgramSymbols& symbols_;
    int32_t function_ = -1;            // index into symbols.labels
    std::map<uint32_t, uint32_t> levels_;  // block -> nesting level, where known
};

// A local of this function by its scope and name (the module must agree when both give one).
bool isLocalOf(const Variable& v, const CodeLabel& function);

}  // namespace tarno

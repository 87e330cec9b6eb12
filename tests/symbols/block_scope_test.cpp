// Which block's locals are in scope at a pc, from the records of
// scopes_cdb.h: sure where the records settle it, Unsure where they do not.
#include "symbols/block_scope.h"

#include <gtest/gtest.h>

#include "scopes_cdb.h"
#include "symbols/symbol_parsers.h"

namespace tarno::test {
namespace {

// One row of the scope table. The name alone does not pick a local: the rows ask for a t in blocks
// 2, 3 and 7, so name and block are matched together, and what only labels a failure.
struct ScopeCase {
    const char* what;
    uint16_t pc;
    const char* name;
    uint32_t block;
    InScope expected;
};

TEST(BlockScope, TheRecordsRebuildTheBlockTree) {
    const SymbolParse parse = parseCdb(scopesCdb);
    ASSERT_TRUE(parse.symbols) << parse.error;
    // This is a reference into parse, which therefore has to outlive everything read through it
    // below.
    const ProgramSymbols& symbols = *parse.symbols;
    const CodeLabel* f = functionContaining(symbols, 0x62);
    ASSERT_NE(f, nullptr);
    const FunctionBlocks blocks(symbols, *f);
    // Rows that share a pc belong together: at 7C the t of block 2 is in scope, that of block 3 is
    // unsure and that of block 7 is out.
    const ScopeCase cases[] = {
        {"the function's local, everywhere in it", 0x7C, "t", 2, InScope::Yes},
        {"its own block", 0x6A, "t", 3, InScope::Yes},
        {"a later sibling's block", 0x6A, "t", 7, InScope::No},
        {"inside a block that no record names", 0x7C, "t", 3, InScope::Unsure},
        {"a block that comes after the pc's", 0x7C, "t", 7, InScope::No},
        {"two levels down, every block between known", 0x91, "t", 7, InScope::Yes},
        {"an earlier sibling closed by a known block", 0x91, "t", 3, InScope::No},
        {"a declaration's line, written under the next block", 0x87, "t", 7, InScope::Yes},
        {"a for header, its start under the outer block", 0x8A, "t", 7, InScope::Unsure},
        {"the same header's step: a line is any of its records' blocks", 0x96, "t", 7, InScope::Unsure},
        {"the if inside the while", 0xA6, "u", 10, InScope::Yes},
        {"the if's block", 0xA6, "w", 11, InScope::Yes},
        {"the else beside it", 0xAE, "w", 11, InScope::No},
        {"the else, in the while", 0xAE, "u", 10, InScope::Yes},
        {"after every block", 0xB3, "t", 3, InScope::No},
        {"after every block, its own", 0xB3, "t", 2, InScope::Yes},
    };
    for (const ScopeCase& c : cases) {
        // Starts at null for each row, so that a row whose local is not in the records stops the
        // test instead of being judged by the previous row's variable.
        const Variable* local = nullptr;
        for (const Variable& v : symbols.variables)
            if (v.name == c.name && v.block == c.block && isLocalOf(v, *f)) local = &v;
        ASSERT_NE(local, nullptr) << c.what;
        // A wrong answer lets the remaining rows run, so one run shows every row that differs.
        EXPECT_EQ(blocks.scopeAt(*local, c.pc), c.expected) << c.what;
    }
}

TEST(BlockScope, ABlockIsNamedByItsFirstLineOrTheFirstOfTheBlocksInIt) {
    const SymbolParse parse = parseCdb(scopesCdb);
    ASSERT_TRUE(parse.symbols) << parse.error;
    const FunctionBlocks blocks(*parse.symbols, *functionContaining(*parse.symbols, 0x62));
    // Block 12 is looked up only here; 3, 7 and 10 have rows in the scope table too.
    const struct {
        uint32_t block;
        uint32_t line;
    } cases[] = {{3, 7}, {7, 17}, {10, 23}, {12, 28}};
    for (const auto& c : cases) {
        const CLine* first = blocks.firstLine(c.block);
        // Has to end the test on null, because the line number is read through the pointer next.
        ASSERT_NE(first, nullptr) << c.block;
        EXPECT_EQ(first->line, c.line) << c.block;
    }
}

}  // namespace
}  // namespace tarno::test

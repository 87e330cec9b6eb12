// Which variable a name stands for, on the records of symbols/scopes_cdb.h:
// the one in scope, every one that may be where the records leave it open,
// and the locals with a fixed home from outside their function.
#include <gtest/gtest.h>

#include <string>

#include "debugger/variable_value.h"
#include "symbols/scopes_cdb.h"
#include "symbols/symbol_parsers.h"

namespace tarno::test {
namespace {

class VariableLookup : public ::testing::Test {
protected:
    void SetUp() override {
        SymbolParse parse = parseCdb(scopesCdb);
        ASSERT_TRUE(parse.symbols) << parse.error;
        symbols = std::move(*parse.symbols);
        // Each local's home holds a value of its own.
        m.iram[0x09] = 1;   // f's t
        m.iram[0x0A] = 10;  // the first block's t
        m.iram[0x0B] = 3;   // the second if's t
        m.iram[0x0C] = 2;   // u
        m.iram[0x0D] = 7;   // w
    }
    std::string shown(const char* name, uint16_t pc) { return foundText(m, symbols, findVariable(symbols, name, pc)); }

    ProgramSymbols symbols;
    Machine m;
};

TEST_F(VariableLookup, TheLocalInScopeOrEveryOneThatMayBe) {
    const struct {
        const char* what;
        const char* name;
        uint16_t pc;
        const char* shown;
    } cases[] = {
        {"the inner block's", "t", 0x6A, "f.t = 10 (0x0A)"},
        {"the second if's, every block between known", "t", 0x91, "f.t = 3 (0x03)"},
        {"after the blocks, the function's", "t", 0xB3, "f.t = 1 (0x01)"},
        {"inside an if body no record names",
         "t", 0x7C,
         "t is one of 2 (the symbols do not tell which block the pc is in): "
         "f.t = 1 (0x01); f.t (block of scopes.c:7) = 10 (0x0A)"},
        {"the start of a for header, written under the block around it",
         "t", 0x8A,
         "t is one of 2 (the symbols do not tell which block the pc is in): "
         "f.t = 1 (0x01); f.t (block of scopes.c:17) = 3 (0x03)"},
        {"function.name in its function goes by scope too", "f.t", 0x91, "f.t = 3 (0x03)"},
        {"a local of a block the pc is beside", "w", 0xAE,
         "w is not in scope where the pc is (f.w names the locals of that name)"},
        {"a global", "sink", 0x6A, "sink = 0 (0x00)"},
    };
    for (const auto& c : cases) EXPECT_EQ(shown(c.name, c.pc), c.shown) << c.what;
}

TEST_F(VariableLookup, FromOutsideItsFunctionALocalIsShownOnlyWhenItsHomeIsItsOwn) {
    const uint16_t inMain = 0xB7;
    EXPECT_EQ(shown("f.w", inMain), "f.w is a local of f: the pc is not in it") << "without the map nothing is sure";
    EXPECT_EQ(shown("w", inMain), "w is a local of f: the pc is not in it");
    symbols.linker.overlay = AddressRange{0x10, 0};  // the map: no overlay segment
    EXPECT_EQ(shown("f.w", inMain), "f.w = 7 (0x07)");
    EXPECT_EQ(shown("w", inMain), "w is a local of f: the pc is not in it (f.w names it)");
    EXPECT_EQ(shown("f.t", inMain),
              "f.t is one of 3 (the pc is in none of their blocks): f.t = 1 (0x01); "
              "f.t (block of scopes.c:7) = 10 (0x0A); f.t (block of scopes.c:17) = 3 (0x03)");
    EXPECT_EQ(shown("f.n", inMain), "f.n is a local of f: the pc is not in it") << "a register";
    symbols.linker.overlay = AddressRange{0x0C, 2};  // u and w share their bytes with other functions
    EXPECT_EQ(shown("f.w", inMain), "f.w is a local of f: the pc is not in it");
    EXPECT_EQ(shown("f.nosuch", inMain), "f.nosuch is not known");
}

}  // namespace
}  // namespace tarno::test

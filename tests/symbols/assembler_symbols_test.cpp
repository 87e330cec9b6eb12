// The assembler's symbol table (.sym) as sdas8051 writes it: several symbols
// a line in columns split by `|`, labels with their area's number, and an
// area table whose flags tell which areas are absolute and what they hold.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "support/scratch_directory.h"
#include "symbols/symbol_files.h"
#include "symbols/symbol_parsers.h"

namespace tarno {
namespace {

std::optional<uint16_t> labelAddress(const ProgramSymbols& symbols, std::string_view name) {
    for (const CodeLabel& label : symbols.labels)
        if (label.name == name) return label.address;
    return std::nullopt;
}

const Variable* variableNamed(const ProgramSymbols& symbols, std::string_view name) {
    for (const Variable& v : symbols.variables)
        if (v.name == name || v.assemblerName == name) return &v;
    return nullptr;
}

// A table in the columns sdas8051 -plosgff writes, its areas numbered in hex.
constexpr std::string_view columns =
    "ASxxxx Assembler V02.00 + NoICE + SDCC mods  (Intel 8051), page 1.\n"
    "Hexadecimal [24-Bits]\n"
    "\n"
    "Symbol Table\n"
    "\n"
    "    .__.ABS.=  000000 G   |     LIMIT   =  000030 L   |   A gl         000051 GR\n"
    "  6 la         000040 R   |   8 lad        000030 R   |   A lap        000050 R\n"
    "  1 lc         000000 R   |   2 ld         000004 R   |   B lx         000010 R\n"
    "  C lb         000002 R   |     OFFSET  =  000002 R\n"
    "\n"
    "ASxxxx Assembler V02.00 + NoICE + SDCC mods  (Intel 8051), page 2.\n"
    "Hexadecimal [24-Bits]\n"
    "\n"
    "Area Table\n"
    "\n"
    "   0 _CODE      size      0   flags    0\n"
    "   1 CSEG       size      1   flags   20\n"
    "   2 DSEG       size      1   flags    0\n"
    "   6 ABSC0      size      1   flags   28\n"
    "   8 DSEG1      size      1   flags    8\n"
    "   A CODE2      size      2   flags    8\n"
    "   B XABS       size      1   flags   48\n"
    "   C BSEG       size      1   flags   88\n";

TEST(AssemblerSymbolTable, ColumnsGiveLabelsOfAbsoluteAreasByTheirSpace) {
    const SymbolParse parse = parseSym(columns);
    ASSERT_TRUE(parse.symbols) << parse.error;
    const ProgramSymbols& s = *parse.symbols;
    struct Label {
        const char* name;
        std::optional<uint16_t> address;
    };
    // Absolute code areas, typed or not, give code labels; relocatable ones
    // (CSEG, DSEG) give nothing, their values being offsets into the area.
    for (const Label& c : {Label{"la", 0x0040}, Label{"lap", 0x0050}, Label{"gl", 0x0051}, Label{"lc", std::nullopt},
                           Label{"ld", std::nullopt}, Label{"lad", std::nullopt}})
        EXPECT_EQ(labelAddress(s, c.name), c.address) << c.name;
    struct Data {
        const char* name;
        char space;
        uint32_t address;
    };
    for (const Data& c : {Data{"lad", 'E', 0x30}, Data{"lx", 'F', 0x10}, Data{"lb", 'H', 0x02}, Data{"LIMIT", '?', 0x30}}) {
        const Variable* v = variableNamed(s, c.name);
        ASSERT_NE(v, nullptr) << c.name;
        EXPECT_EQ(v->space, c.space) << c.name;
        EXPECT_EQ(v->address, c.address) << c.name;
    }
    for (const char* absent : {"lc", "ld", "OFFSET", ".__.ABS."}) EXPECT_EQ(variableNamed(s, absent), nullptr) << absent;
}

// Runs a shell command and gives its exit status.
int run(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen((command + " 2>&1").c_str(), "r"), ::pclose);
    if (!pipe) return -1;
    char buffer[4096];
    while (std::fread(buffer, 1, sizeof buffer, pipe.get()) != 0) {
    }
    const int status = ::pclose(pipe.release());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The same kinds of area through the assembler and linker themselves: the
// program's .sym, found beside its HEX file, gives the absolute labels.
TEST(AssemblerSymbolTable, SdasOutputBesideTheProgramGivesItsLabels) {
    if (run("command -v sdas8051 && command -v sdld") != 0) GTEST_SKIP() << "sdas8051 is not installed (Debian package sdcc)";
    test::ScratchDirectory scratch("sdas-symbols");
    const std::string source = std::string(TARNO_SOURCE_DIR) + "/tests/symbols/fixtures/areas.asm";
    const std::string base = (scratch / "areas").string();
    ASSERT_EQ(run("sdas8051 -plosgff '" + base + ".rel' '" + source + "' && sdld -i '" + base + ".ihx' '" + base + ".rel'"), 0);
    const SymbolLoad load = loadSymbolsBeside(base + ".ihx");
    ASSERT_TRUE(load.symbols) << load.message;
    EXPECT_EQ(load.message, "Symbols from areas.sym: 0 functions, 3 labels, 0 C lines");
    EXPECT_EQ(labelAddress(*load.symbols, "la"), 0x0040);
    EXPECT_EQ(labelAddress(*load.symbols, "lap"), 0x0050);
    EXPECT_EQ(labelAddress(*load.symbols, "gl"), 0x0051);
    EXPECT_EQ(labelAddress(*load.symbols, "lc"), std::nullopt);
    const Variable* lad = variableNamed(*load.symbols, "lad");
    ASSERT_NE(lad, nullptr);
    EXPECT_EQ(lad->address, 0x30u);
}

}  // namespace
}  // namespace tarno

// What only the linker's files tell, read from a map or a NoICE file and
// taken into a .cdb's symbols from the files beside it: the frame pointers
// and the overlay segment.
#include <gtest/gtest.h>

#include <string>

#include "support/scratch_directory.h"
#include "symbols/symbol_files.h"
#include "symbols/symbol_parsers.h"

namespace tarno::test {
namespace {

// Lines of the map sdld writes for a program built with --stack-auto --xstack.
constexpr const char* mapText =
    "\fASxxxx Linker V03.00 + NoICE + sdld,  page 1.\n"
    "Hexadecimal  [32-Bits]\n"
    "\n"
    "Area                                    Addr        Size        Decimal Bytes (Attributes)\n"
    "--------------------------------        ----        ----        ------- ----- ------------\n"
    "CABS                                00000000    00000000 =           0. bytes (ABS,CON,CODE)\n"
    "\n"
    "      Value  Global                              Global Defined In Module\n"
    "      -----  --------------------------------   ------------------------\n"
    "C:   00000002  l_OSEG                          \n"
    "C:   00000013  s_OSEG                          \n"
    "\fASxxxx Linker V03.00 + NoICE + sdld,  page 2.\n"
    "DSEG                                00000000    00000075 =         117. bytes (REL,CON)\n"
    "\n"
    "      Value  Global                              Global Defined In Module\n"
    "      -----  --------------------------------   ------------------------\n"
    "     00000012  _bp                                _bp\n"
    "     00000014  _bpx                               _bpx\n";

// The same segment length, segment start and `_bp` as in the map text, but no `_bpx`, so a reader
// of this file has no external frame pointer to report. That difference lets the tests below tell
// which of the two files was used.
constexpr const char* noiText = "DEF l_OSEG 0x2\nDEF s_OSEG 0x13\nDEF _bp 0x12\nLOAD prog.ihx\n";

// One variable and its address, with nothing about `_bp` or OSEG: frame pointers or an overlay
// seen after loading this must have come from a neighbouring file.
constexpr const char* cdbText = "M:prog\nS:G$total$0_0$0({2}SI:S),E,0,0\nL:G$total$0_0$0:8\n";

// Holds the values that both linker texts share; `external` says whether an external frame pointer
// is expected too. The ASSERT lines keep an empty optional from being dereferenced, but they leave
// this helper alone, and the calling test goes on.
void expectFacts(const LinkerFacts& facts, bool external) {
    ASSERT_TRUE(facts.framePointer);
    EXPECT_EQ(*facts.framePointer, 0x12);
    EXPECT_EQ(facts.externalFramePointer.has_value(), external);
    ASSERT_TRUE(facts.overlay);
    EXPECT_EQ(facts.overlay->start, 0x13u);
    EXPECT_EQ(facts.overlay->size, 2u);
    // The range is half open: start 0x13 and size 2 cover 0x13 and 0x14, so 0x15 is already
    // outside. 0x12 is the frame pointer's own byte, just below.
    EXPECT_TRUE(facts.overlay->holds(0x14));
    EXPECT_FALSE(facts.overlay->holds(0x15));
    EXPECT_FALSE(facts.overlay->holds(0x12));
}

TEST(LinkerFacts, TheMapAndTheNoiceFileGiveTheFramePointersAndTheOverlay) {
    const SymbolParse map = parseMap(mapText);
    ASSERT_TRUE(map.symbols) << map.error;
    expectFacts(map.symbols->linker, true);
    EXPECT_EQ(*map.symbols->linker.externalFramePointer, 0x14);
    const SymbolParse noi = parseNoi(noiText);
    ASSERT_TRUE(noi.symbols) << noi.error;
    expectFacts(noi.symbols->linker, false);
    const SymbolParse cdb = parseCdb(cdbText);
    ASSERT_TRUE(cdb.symbols) << cdb.error;
    EXPECT_FALSE(cdb.symbols->linker.framePointer) << "no debug record names the frame pointer";
    EXPECT_FALSE(cdb.symbols->linker.overlay);
}

TEST(LinkerFacts, ACdbTakesThemFromTheMapBesideItElseFromTheNoiceFile) {
    ScratchDirectory folder("tarno-linker");
    const std::string cdb = folder.write("prog.cdb", cdbText);
    // The folder is filled step by step, so the order of the writes matters: first the .cdb alone,
    // then with the .noi, then with both.
    EXPECT_FALSE(loadSymbolFile(cdb).symbols->linker.framePointer) << "nothing beside it";
    folder.write("prog.noi", noiText);
    expectFacts(loadSymbolFile(cdb).symbols->linker, false);
    // The .noi stays in place, so getting an external frame pointer now shows that the map is
    // preferred.
    folder.write("prog.map", mapText);
    expectFacts(loadSymbolFile(cdb).symbols->linker, true);
    // No prog.ihx is written here; the path serves to give the folder and the stem.
    const SymbolLoad beside = loadSymbolsBeside((folder / "prog.ihx").string());
    ASSERT_TRUE(beside.symbols) << beside.message;
    EXPECT_TRUE(beside.message.starts_with("Symbols from prog.cdb")) << beside.message;
    expectFacts(beside.symbols->linker, true);
}

}  // namespace
}  // namespace tarno::test

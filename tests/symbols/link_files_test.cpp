// The pieces that tie a program's symbol files to its link and its code: a
// listing's bytes, the map's objects, the C line of a pc outside every
// function, the checks that tell symbols of another build, and the files
// that are no symbol files at all.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "support/scratch_directory.h"
#include "symbols/build_check.h"
#include "symbols/module_listings.h"
#include "symbols/symbol_files.h"
#include "symbols/symbol_parsers.h"

namespace tarno {
namespace {

// Lines as sdld writes them into a linked listing.
constexpr std::string_view listing =
    "                                    461 __interrupt_vect:\n"
    "      000000 02 00 06         [24]  462 \tljmp\t__sdcc_gsinit_startup\n"
    "                           000022   638 \tC$main.c$42$2_0$7 ==.\n"
    "             99 99\n"  // no data line before it: not a continuation
    "      00007E                        168 _msg:\n"
    "      00007E 48 65 6C 6C 6F 2C 20   169 \t.ascii \"Hello, world\"\n"
    "             77 6F 72 6C 64\n"
    "      0000A0 03                     175 \t.db #0x03\t; 3\n"
    "      0000A1 E4               [12]  176 \tclr\ta\n"
    "      01FFFE 12 34 56         [24]  177 \tlcall\tfar\n";

TEST(ListedBytes, InstructionsAndDataWithTheirContinuationLines) {
    const std::vector<ListedBytes> runs = parseListedBytes(listing);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].address, 0x0000);
    EXPECT_EQ(runs[0].bytes, (std::vector<uint8_t>{0x02, 0x00, 0x06}));
    EXPECT_EQ(runs[1].address, 0x007E);
    EXPECT_EQ(runs[1].bytes.size(), 12u);
    EXPECT_EQ(runs[1].bytes.back(), 0x64);
    EXPECT_EQ(runs[2].address, 0x00A0);
    EXPECT_EQ(runs[2].bytes, (std::vector<uint8_t>{0x03, 0xE4})) << "one run; above FFFF is no code of the 8051's";
}

TEST(ListedBytes, TheFirstDifferenceFromTheCode) {
    std::array<uint8_t, 0x10000> code{};
    const std::vector<ListedBytes> runs = parseListedBytes(listing);
    for (const ListedBytes& run : runs)
        for (std::size_t i = 0; i < run.bytes.size(); ++i) code[run.address + i] = run.bytes[i];
    EXPECT_FALSE(firstDifference(runs, code));
    EXPECT_EQ(listingMisfit("main.rst", runs, code), "");
    code[0x0083] ^= 1;
    EXPECT_EQ(firstDifference(runs, code), 0x0083);
    EXPECT_EQ(listingMisfit("main.rst", runs, code), "main.rst shows other code at 0083");
}

TEST(LinkedObjects, TheFilesLinkedAsTheLinkerWasGivenThem) {
    const std::string map =
        "ASxxxx Linker V03.00 + NoICE + sdld,  page 25.\n\n"
        "Files Linked                              [ module(s) ]\n\n"
        "main.rel                                  [  ]\n"
        "some_long_directory_name/another_level/util.rel\n"
        "                                          [  ]\n"
        "\n\nLibraries Linked                          [ object file ]\n\n"
        "/usr/share/sdcc/lib/small/mcs51.lib\n"
        "                                          [ crtclear.rel ]\n";
    EXPECT_EQ(linkedObjects(map), (std::vector<std::string>{"main.rel", "some_long_directory_name/another_level/util.rel"}));
}

TEST(ListingPlaces, BesideTheCdbByModuleThenFromTheLinksFolderUpwards) {
    const std::vector<std::string> modules = {"main", "my_file"};
    const std::vector<std::string> objects = {"src/my-file.rel"};
    const auto places = listingPlaces("/p/out/prog.cdb", modules, objects);
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[0].module, "main");
    EXPECT_EQ(places[0].paths, (std::vector<std::string>{"/p/out/main.rst"}));
    // my-file.c is the module my_file: one module with the places of both names.
    EXPECT_EQ(places[1].module, "my_file");
    EXPECT_EQ(places[1].paths, (std::vector<std::string>{"/p/out/my_file.rst", "/p/out/src/my-file.rst", "/p/src/my-file.rst",
                                                         "/src/my-file.rst", "/p/out/my-file.rst"}));
    EXPECT_EQ(places[2].module, "prog");
    EXPECT_EQ(places[2].paths, (std::vector<std::string>{"/p/out/prog.rst"}));
}

CodeLabel label(std::string name, uint16_t address, std::optional<uint16_t> end = std::nullopt) {
    CodeLabel l;
    l.name = std::move(name);
    l.address = address;
    l.isFunction = end.has_value();
    l.end = end;
    return l;
}

CLine cLine(uint32_t number, uint16_t address) {
    CLine l;
    l.file = "m.c";
    l.line = number;
    l.address = address;
    return l;
}

// A function ending at 1F, the library's __mulint after it, and the startup
// code's initialisers outside every function.
ProgramSymbols programWithLibraryCode() {
    ProgramSymbols s;
    s.labels = {label("f", 0x10, 0x1F), label("__mulint", 0x20), label("__gsinit_next", 0x33)};
    s.cLines = {cLine(2, 0x05), cLine(5, 0x10), cLine(9, 0x1F), cLine(3, 0x30)};
    AsmLine line;
    line.file = "m";
    line.line = 40;
    line.address = 0x08;
    s.asmLines = {line};
    finishSymbols(s);
    return s;
}

TEST(LineAt, PastAFunctionsEndThereIsNoCLine) {
    const ProgramSymbols s = programWithLibraryCode();
    struct Case {
        uint16_t pc;
        uint32_t line;  // 0: none
    };
    constexpr Case cases[] = {
        {0x10, 5}, {0x1E, 5}, {0x1F, 9},  // in the function
        {0x20, 0}, {0x2F, 0},             // the library's code after it
        {0x05, 2}, {0x07, 2},             // an initialiser, up to the next assembly line
        {0x08, 0}, {0x0F, 0},
        {0x30, 3}, {0x32, 3}, {0x33, 0},  // an initialiser, up to the next label
    };
    for (const Case& c : cases) {
        const CLine* line = lineAt(s, c.pc);
        EXPECT_EQ(line ? line->line : 0u, c.line) << std::hex << c.pc;
    }
}

// A .cdb with main and a static helper in each of two modules, and what
// other files of the link say of them.
ProgramSymbols twoModuleCdb() {
    const std::string cdb =
        "M:main\nF:G$main$0_0$0({2}DF,SV:S),C,0,0,0,0,0\nF:Fmain$helper$0_0$0({2}DF,SV:S),C,0,0,0,0,0\n"
        "M:util\nF:Futil$helper$0_0$0({2}DF,SV:S),C,0,0,0,0,0\nF:G$nk$0_0$0({2}DF,SV:S),C,0,0,0,0,0\n"
        "L:G$main$0$0:10\nL:XG$main$0$0:1F\nL:Fmain$helper$0$0:20\nL:XFmain$helper$0$0:2F\n"
        "L:Futil$helper$0$0:30\nL:XFutil$helper$0$0:3F\nL:G$nk$0$0:40\nL:XG$nk$0$0:50\n";
    return *parseCdb(cdb).symbols;
}

ProgramSymbols mapOf(std::string_view names) {
    std::string map = "ASxxxx Linker V03.00 + NoICE + sdld,  page 1.\nCSEG    00000010    00000040 =  64. bytes (REL,CON,CODE)\n";
    map += names;
    return *parseMap(map).symbols;
}

TEST(CdbMisfit, AFunctionThatAFileOfTheBuildPlacesElsewhere) {
    const ProgramSymbols cdb = twoModuleCdb();
    std::array<uint8_t, 0x10000> code{};
    for (uint16_t end : {0x1F, 0x2F, 0x3F}) code[end] = 0x22;
    // The two helpers stand at two addresses in a map of a build without --debug.
    const ProgramSymbols agrees = mapOf("     00000010  _main\n     00000020  _helper\n     00000030  _helper\n");
    const std::array same{BuildWitness{"prog.map", &agrees}};
    EXPECT_EQ(cdbMisfit("prog.cdb", cdb, same, code), "");
    const ProgramSymbols moved = mapOf("     00000012  _main\n     00000020  _helper\n     00000030  _helper\n");
    const std::array other{BuildWitness{"prog.map", &moved}};
    EXPECT_EQ(cdbMisfit("prog.cdb", cdb, other, code), "prog.cdb puts main at 0010, prog.map at 0012");
    // A listing's static helper is not the other module's.
    ProgramSymbols listing = *parseRst(
        "                                     20 \t.globl _main\n"
        "                                     90 \t.area CSEG    (CODE)\n"
        "                                    100 ;\t function helper\n"
        "      000020                        101 _helper:\n"
        "      000020 22               [24]  102 \tret\n").symbols;
    // The loader names the module of a listing's static functions.
    for (CodeLabel& label : listing.labels)
        if (label.scope == SymbolScope::File) label.module = "main";
    const std::array module{BuildWitness{"main.rst", &listing}};
    EXPECT_EQ(cdbMisfit("prog.cdb", cdb, module, code), "");
}

TEST(CdbMisfit, FunctionEndsThatMostlyHoldNoReturn) {
    const ProgramSymbols cdb = twoModuleCdb();
    std::array<uint8_t, 0x10000> code{};
    const ProgramSymbols labels = mapOf("     00000050  __mulint\n");
    const std::array witnesses{BuildWitness{"prog.map", &labels}};
    // nk is __naked: its end is where __mulint begins, and it is not counted.
    code[0x1F] = 0x22;
    code[0x2F] = 0x32;
    EXPECT_EQ(cdbMisfit("prog.cdb", cdb, witnesses, code), "") << "two of three end on RET or RETI";
    code[0x2F] = 0x00;
    EXPECT_EQ(cdbMisfit("prog.cdb", cdb, witnesses, code), "no RET at 002F, where prog.cdb ends helper");
    EXPECT_EQ(cdbMisfit("prog.cdb", cdb, witnesses, {}), "") << "without the code nothing is held to it";
}

TEST(SymbolFileAccess, WhatIsNoRegularFileIsRefusedWithTheNameAsGiven) {
    test::ScratchDirectory scratch("tarno-symbols");
    const std::string fifo = (scratch / "fifo.cdb").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = scratch.string() + "/";
    struct Case {
        std::string name;
        std::string reason;
    };
    const Case cases[] = {
        {fifo, "not a regular file"},  // refused before it is opened: no wait for a writer
        {folder, "not a regular file"},
        {"/dev/null", "not a regular file"},
        {(scratch / "none.cdb").string(), "No such file or directory"},
        {(scratch / "none" / "x.cdb").string(), "No such file or directory"},
    };
    for (const Case& c : cases) {
        const SymbolLoad load = loadSymbolFile(c.name);
        EXPECT_FALSE(load.symbols) << c.name;
        EXPECT_EQ(load.message, c.name + ": Unable to access (" + c.reason + "), symbols not loaded");
    }
}

}  // namespace
}  // namespace tarno

#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "symbols/program_symbols.h"

// Finding and reading the symbol files of a program.
namespace tarno {

// A symbol file larger than this is not read (a listing of all 64 KiB of
// code is a few megabytes).
constexpr std::size_t maxSymbolFileBytes = 32u << 20;

struct SymbolLoad {
    std::optional<ProgramSymbols> symbols;
    std::string message;  // one line for the message line; empty when no file was there
    std::string warning;  // one more line when the files cannot all be of the program's build
};

// The program's code as loaded, which the files are held to (the listings'
// bytes, the functions' places and ends); empty: not held to anything.
using LoadedCode = std::span<const uint8_t>;

// The file named by the user (`--symbols FILE`), read by its extension;
// an unknown extension is tried as a .cdb. Only a regular file is read: a
// FIFO, a device or a directory is refused before it is opened.
SymbolLoad loadSymbolFile(const std::string& path, LoadedCode code = {});
// The files beside a program, by its stem: prog.cdb, else prog.rst,
// prog.noi, prog.map, prog.sym, the first that reads. A .cdb or a map takes
// from the other files of its link what it lacks: each module's listing
// gives the bit variables' addresses and its labels (the labels of a program
// written in assembly), and the map beside a .cdb the labels of the library
// and startup code. A listing whose bytes are not the code's is left out. A
// file there that does not read is told: alone, or after the one that did,
// in the same line.
SymbolLoad loadSymbolsBeside(const std::string& programPath, LoadedCode code = {});

// "demo.cdb: 4 functions, 25 lines, 12 variables"
std::string symbolSummary(std::string_view fileName, const ProgramSymbols& symbols);

}  // namespace tarno

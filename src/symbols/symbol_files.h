#pragma once
#include <optional>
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
};

// The file named by the user (`--symbols FILE`), read by its extension;
// an unknown extension is tried as a .cdb.
SymbolLoad loadSymbolFile(const std::string& path);
// The files beside a program, by its stem: prog.cdb, else prog.rst,
// prog.noi, prog.map, prog.sym, the first that reads. A .cdb takes from the
// listing beside it what it lacks: the bit variables' addresses, and the
// labels of a program written in assembly. A file there that does not read
// is told: alone, or after the one that did, in the same line.
SymbolLoad loadSymbolsBeside(const std::string& programPath);

// "demo.cdb: 4 functions, 25 lines, 12 variables"
std::string symbolSummary(std::string_view fileName, const ProgramSymbols& symbols);

}  // namespace tarno

#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "symbols/program_symbols.h"

// Readers of the files SDCC, its assembler and its linker write beside a
// program. Each takes the whole text and gives the symbols, or nothing and
// a short reason when the text is not such a file. Records they do not know
// are skipped; no input can make them recurse, loop without end or keep
// more than a bounded multiple of its own size.
namespace tarno {

struct SymbolParse {
    std::optional<ProgramSymbols> symbols;
    std::string error;  // why not, when symbols is empty
};

SymbolParse parseCdb(std::string_view text);  // `sdcc --debug`: prog.cdb
SymbolParse parseRst(std::string_view text);  // the linked listing: prog.rst
SymbolParse parseNoi(std::string_view text);  // NoICE: prog.noi (`DEF name 0xaddr`)
SymbolParse parseMap(std::string_view text);  // the linker's map: prog.map
SymbolParse parseSym(std::string_view text);  // the assembler's table: prog.sym

// The code bytes a linked listing shows, at their linked addresses: what
// the build that wrote it put in the HEX file.
struct ListedBytes {
    uint16_t address = 0;
    std::vector<uint8_t> bytes;
};
std::vector<ListedBytes> parseListedBytes(std::string_view text);

// A type chain such as `({8}DA4d,SI:U)`; `known` is false when it does not read.
ParsedType parseTypeChain(std::string_view chain);

}  // namespace tarno

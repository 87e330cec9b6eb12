#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "symbols/program_symbols.h"

// The pieces the symbol-file readers share: lines and words of a text, the
// `<scope>$<name>$<level>_<sub>$<block>` names, and the linker's name and
// address records, which a .cdb, a map and a NoICE file all hold.
namespace tarno {

// Calls `visit` for each line, without its line end (LF or CR LF).
template <class Visit>
void forEachLine(std::string_view text, Visit&& visit) {
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        visit(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

// The words of a line split at blanks and tabs, at most `limit` of them
// (the last holds the rest of the line).
std::vector<std::string_view> splitWords(std::string_view line, std::size_t limit);
// Hexadecimal digits without a prefix, at most eight.
std::optional<uint32_t> hexNumber(std::string_view text);
// The address-space letter of a linker area, by its name and attributes.
char areaSpace(std::string_view area, std::string_view attributes);

struct SymbolName {
    SymbolScope scope = SymbolScope::Global;
    std::string module;
    std::string function;
    std::string name;
    uint32_t level = 0;
    uint32_t sublevel = 0;
    uint32_t block = 0;
};
std::optional<SymbolName> parseSymbolName(std::string_view text);

using FunctionKey = std::tuple<SymbolScope, std::string, std::string>;  // scope, module (file statics), name

struct FunctionFacts {
    std::string module;  // the `M:` record the function's `F:` record stands under
    bool isInterrupt = false;
    uint8_t number = 0;
    uint8_t bank = 0;
};

// Names with addresses as the linker writes them, sorted into their kinds.
struct LinkerRecords {
    struct Symbol {
        std::string name;
        uint32_t address = 0;
        char spaceHint = '?';  // from the map's area, '?' when not known
    };
    std::vector<Symbol> symbols;  // debug names: `G$ticks$0_0$0`
    std::vector<Symbol> plain;    // assembler names: `_ticks`
    std::map<FunctionKey, uint16_t> ends;
    std::vector<AsmLine> asmLines;
    std::vector<CLine> cLines;

    void add(std::string_view name, uint32_t address, char spaceHint);
};

// Ties the linker's addresses to the declarations and function facts of a
// .cdb (both empty for the other files) and sorts the result.
ProgramSymbols resolveRecords(LinkerRecords&& records, std::vector<Variable>&& declared,
                              const std::map<FunctionKey, FunctionFacts>& facts);

}  // namespace tarno

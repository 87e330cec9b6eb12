// Arbitrary text through each symbol-file reader (the first byte chooses
// which): whatever the text, a reader must neither crash nor hang, must
// give symbols or a reason, and what it gives must hold together: labels in
// order, every C line's function around it, and every line of the code
// window with those names still 41 columns. A listing's bytes and a map's
// objects are read from the same text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "symbols/module_listings.h"
#include "symbols/symbol_parsers.h"
#include "views/code_line.h"

namespace {

constexpr tarno::SymbolParse (*readers[])(std::string_view) = {tarno::parseCdb, tarno::parseRst, tarno::parseNoi,
                                                              tarno::parseMap, tarno::parseSym};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto reader = readers[data[0] % std::size(readers)];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    // A listing's bytes stay in the 64 KiB of code, and are no more than the text holds.
    std::size_t listed = 0;
    for (const tarno::ListedBytes& run : tarno::parseListedBytes(text)) {
        if (run.bytes.empty() || run.address + run.bytes.size() > 0x10000) __builtin_trap();
        listed += run.bytes.size();
    }
    if (listed > text.size()) __builtin_trap();
    (void)tarno::linkedObjects(text);
    const tarno::SymbolParse parse = reader(text);
    if (!parse.symbols) {
        if (parse.error.empty()) __builtin_trap();
        return 0;
    }
    const tarno::ProgramSymbols& s = *parse.symbols;
    for (std::size_t i = 1; i < s.labels.size(); ++i)
        if (s.labels[i - 1].address > s.labels[i].address) __builtin_trap();
    for (const tarno::CLine& line : s.cLines) {
        if (line.function < 0) continue;
        const tarno::CodeLabel& f = s.labels.at(static_cast<std::size_t>(line.function));
        if (line.address < f.address || (f.end && line.address > *f.end)) __builtin_trap();
        const tarno::CLine* at = tarno::lineAt(s, line.address);
        if (at == nullptr || at->address != line.address) __builtin_trap();
        (void)tarno::addressesOfLine(s, line.file, line.line);
    }
    for (const tarno::Variable& v : s.variables) (void)tarno::addressesOfName(s, v.name);
    // The code window over a program of every opcode, with these names.
    static const auto program = [] {
        auto block = std::make_unique<tarno::MemoryBlock>();
        for (std::size_t i = 0; i < block->size(); ++i) (*block)[static_cast<uint16_t>(i)] = static_cast<uint8_t>(i * 7);
        return block;
    }();
    for (const tarno::CodeLabel& label : s.labels) {
        const tarno::CodeLine line = tarno::codeLine(*program, label.address, false, &s);
        if (line.text.size() != 41) __builtin_trap();
        (void)tarno::labelAtOrBelow(s, static_cast<uint16_t>(label.address + 1));
        (void)tarno::functionContaining(s, label.address);
    }
    for (uint32_t address = 0; address < 0x100; ++address)
        if (tarno::codeLine(*program, static_cast<uint16_t>(address), true, &s).text.size() != 41) __builtin_trap();
    return 0;
}

/*
 * Puts a program's symbols in order and answers lookups by address, C line or name. finishSymbols
 * sorts the labels and lines and builds an index of positions in the label and variable vectors.
 * The lookups by address are binary searches or table reads that rely on this, so it must run
 * again after labels, lines or variables change. Lookups by name or by line number walk the
 * vectors instead. Returned pointers lead into those vectors and hold only until they are resized
 * or reordered.
 */
#include "symbols/program_symbols.h"

#include <algorithm>
#include <tuple>

namespace tarno {

namespace {

std::string_view baseName(std::string_view path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// SDCC writes a file's base name with `-` and blanks made `_`.
bool sameFile(std::string_view recorded, std::string_view asked) {
    // Only the asked name loses its folders; the recorded one is compared whole. Both sides are
    // then read with `-` and blanks as `_`, so `src/my-prog.c` finds `my_prog.c`.
    asked = baseName(asked);
    if (recorded.size() != asked.size()) return false;
    for (std::size_t i = 0; i < asked.size(); ++i) {
        const char a = (asked[i] == '-' || asked[i] == ' ') ? '_' : asked[i];
        const char r = (recorded[i] == '-' || recorded[i] == ' ') ? '_' : recorded[i];
        if (a != r) return false;
    }
    return true;
}

// A variable of unknown or zero size counts as one byte, so that it still owns the address it
// begins at.
uint32_t variableSize(const Variable& v) { return v.type.known && v.type.size > 0 ? v.type.size : 1; }

// The end is the last address that belongs to the function. Without one the function reaches to
// the top of the code space.
uint32_t functionEnd(const ProgramSymbols&, const CodeLabel& f) { return f.end ? *f.end : 0xFFFF; }

}  // namespace

std::vector<const CodeLabel*> ProgramSymbols::functions() const {
    std::vector<const CodeLabel*> list;
    for (const CodeLabel& label : labels)
        if (label.isFunction) list.push_back(&label);
    return list;
}

std::string shownName(const Variable& v) {
    if (v.scope == SymbolScope::Local) return v.function + "." + v.name;
    if (!v.assemblerName.empty()) return v.assemblerName;
    if (v.space == 'I' || v.space == 'J') return v.name;
    return "_" + v.name;
}

// The order of the steps matters: the function index holds positions in the sorted labels, and the
// C lines get their function through that index. Sorting or erasing labels later would leave both
// pointing at the wrong entries.
void finishSymbols(ProgramSymbols& symbols) {
    auto& labels = symbols.labels;
    // At one address the functions come before plain labels, then names decide. labelAt and
    // labelAtOrBelow take the first entry of an address and so prefer a function.
    std::stable_sort(labels.begin(), labels.end(), [](const CodeLabel& a, const CodeLabel& b) {
        return std::tuple(a.address, !a.isFunction, a.name) < std::tuple(b.address, !b.isFunction, b.name);
    });
    labels.erase(std::unique(labels.begin(), labels.end(),
                             [](const CodeLabel& a, const CodeLabel& b) { return a.address == b.address && a.name == b.name; }),
                 labels.end());
    // A function without the linker's end record reaches up to the next function.
    std::optional<uint16_t> nextStart;
    // Walking down from the highest address, nextStart is the start of the function above: with
    // functions at 0100 and 0140, the first gets the end 013F. The test for a greater start keeps
    // two functions at one address from giving an end below the start. The highest function has
    // none above it and keeps no end.
    for (auto it = labels.rbegin(); it != labels.rend(); ++it) {
        if (!it->isFunction) continue;
        if (!it->end && nextStart && *nextStart > it->address) it->end = static_cast<uint16_t>(*nextStart - 1);
        if (!nextStart || it->address < *nextStart) nextStart = it->address;
    }

    symbols.index.functions.clear();
    for (std::size_t i = 0; i < labels.size(); ++i)
        if (labels[i].isFunction) symbols.index.functions.push_back(static_cast<int32_t>(i));

    auto& lines = symbols.cLines;
    std::stable_sort(lines.begin(), lines.end(), [](const CLine& a, const CLine& b) {
        return std::tie(a.address, a.line, a.file) < std::tie(b.address, b.line, b.file);
    });
    lines.erase(std::unique(lines.begin(), lines.end(),
                            [](const CLine& a, const CLine& b) {
                                // Block and level count as well: records of one line in several
                                // blocks must all stay, as FunctionBlocks::blocksAt collects the
                                // blocks from them.
                                return a.address == b.address && a.line == b.line && a.file == b.file &&
                                       a.block == b.block && a.level == b.level;
                            }),
                lines.end());
    // The function is stored as a position in labels, with -1 for code outside all functions, such
    // as the startup's initialisers. lineAt and FunctionBlocks rely on both.
    for (CLine& line : lines) {
        const CodeLabel* f = functionContaining(symbols, line.address);
        line.function = f == nullptr ? -1 : static_cast<int32_t>(f - labels.data());
    }

    std::stable_sort(symbols.asmLines.begin(), symbols.asmLines.end(),
                     [](const AsmLine& a, const AsmLine& b) { return a.address < b.address; });

    SymbolIndex& index = symbols.index;
    index.directOwner.clear();
    index.codeConstants.clear();
    index.xdataVariables.clear();
    // One entry for each direct address 00 to 7F, holding a position in variables, or -1 where no
    // variable lies.
    index.directOwner.assign(128, -1);
    for (std::size_t i = 0; i < symbols.variables.size(); ++i) {
        const Variable& v = symbols.variables[i];
        // A variable in registers or on the stack has no fixed address to be found by.
        if (!v.address || v.inRegisters || v.onStack) continue;
        const auto at = static_cast<int32_t>(i);
        if (v.space == 'E' && *v.address < 0x80) {
            // A larger variable does not take a byte that another one begins at.
            const uint32_t size = std::min<uint32_t>(variableSize(v), 0x80 - *v.address);
            // With four bytes at 30 and a one-byte variable at 32, address 32 goes to the small
            // one and 33 stays with the large one, whichever is declared first. Of two variables
            // that begin at the same address, the first declared keeps that byte.
            for (uint32_t b = 0; b < size; ++b) {
                int32_t& owner = index.directOwner[*v.address + b];
                if (owner < 0 || (b == 0 && *symbols.variables[owner].address != *v.address)) owner = at;
            }
        } else if ((v.space == 'C' || v.space == 'D') && *v.address <= 0xFFFF) {
            // Only the start address goes into this table and the next, so a lookup inside an
            // array finds nothing. The stable sorts below keep the first declared variable in
            // front where several share an address.
            index.codeConstants.emplace_back(*v.address, at);
        } else if (v.space == 'F' && *v.address <= 0xFFFF) {
            index.xdataVariables.emplace_back(*v.address, at);
        }
    }
    std::stable_sort(index.codeConstants.begin(), index.codeConstants.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::stable_sort(index.xdataVariables.begin(), index.xdataVariables.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

const CodeLabel* labelAt(const ProgramSymbols& symbols, uint16_t address) {
    const auto it = std::lower_bound(symbols.labels.begin(), symbols.labels.end(), address,
                                     [](const CodeLabel& l, uint16_t a) { return l.address < a; });
    return it != symbols.labels.end() && it->address == address ? &*it : nullptr;
}

// Gives the nearest label and the distance from it: with a label at 0100, the address 0105 gives
// that label and 5. Below the first label the place is empty.
LabelPlace labelAtOrBelow(const ProgramSymbols& symbols, uint16_t address) {
    auto it = std::upper_bound(symbols.labels.begin(), symbols.labels.end(), address,
                               [](uint16_t a, const CodeLabel& l) { return a < l.address; });
    if (it == symbols.labels.begin()) return {};
    --it;
    // Of several labels at one address the first (a function) is the name.
    while (it != symbols.labels.begin() && std::prev(it)->address == it->address) --it;
    return {&*it, static_cast<uint16_t>(address - it->address)};
}

// Only the nearest function that starts at or below the address is tested. For one from 0100 to
// 013F, 013F is still inside; 0140 gives nullptr unless another function starts there.
const CodeLabel* functionContaining(const ProgramSymbols& symbols, uint16_t address) {
    const auto& functions = symbols.index.functions;
    const auto& labels = symbols.labels;
    auto it = std::upper_bound(functions.begin(), functions.end(), address, [&](uint16_t a, int32_t f) {
        return a < labels[static_cast<std::size_t>(f)].address;
    });
    if (it == functions.begin()) return nullptr;
    const CodeLabel& f = labels[static_cast<std::size_t>(*std::prev(it))];
    return address <= functionEnd(symbols, f) ? &f : nullptr;
}

const CLine* lineAt(const ProgramSymbols& symbols, uint16_t pc) {
    const auto& lines = symbols.cLines;
    // The first record past the pc, so the one before it is the last at or below the pc. Where
    // records share an address, that is the one with the highest line number.
    const auto above = std::upper_bound(lines.begin(), lines.end(), pc,
                                        [](uint16_t a, const CLine& l) { return a < l.address; });
    const CodeLabel* f = functionContaining(symbols, pc);
    if (f != nullptr) {
        // A record from before the function's start belongs to other code and must not name a line
        // in this one.
        if (above != lines.begin() && std::prev(above)->address >= f->address) return &*std::prev(above);
        // The entry's record can be lost (a one-line function keeps only the
        // one at its RET): the function's first record stands for it.
        const uint32_t end = functionEnd(symbols, *f);
        // The loop runs at most once: it returns the first record after the pc, provided that it
        // still lies within the function.
        for (auto it = above; it != lines.end() && it->address <= end; ++it) return &*it;
        return nullptr;
    }
    if (above == lines.begin()) return nullptr;
    const CLine& candidate = *std::prev(above);
    // A function's line ends with the function: past its RET come the
    // library's routines (__mulint), which have no C line.
    if (candidate.function >= 0) return nullptr;
    // Startup code: an initialiser's record holds only up to the next
    // record, or the next label, where other code (a library module's) begins.
    const auto nextAsm = std::upper_bound(symbols.asmLines.begin(), symbols.asmLines.end(), candidate.address,
                                          [](uint16_t a, const AsmLine& l) { return a < l.address; });
    // With an initialiser's record at 0060 and the next assembler line at 0068, a pc of 0067 still
    // has the C line and 0068 has none. The label test below draws the same limit.
    if (nextAsm != symbols.asmLines.end() && nextAsm->address <= pc) return nullptr;
    const auto nextLabel = std::upper_bound(symbols.labels.begin(), symbols.labels.end(), candidate.address,
                                            [](uint16_t a, const CodeLabel& l) { return a < l.address; });
    if (nextLabel != symbols.labels.end() && nextLabel->address <= pc) return nullptr;
    return &candidate;
}

// One C line can have code in several places, as a `for` header does, so all its addresses are
// returned, ascending and without repeats. The lines are sorted by address, not by number, hence
// the full walk.
std::vector<uint16_t> addressesOfLine(const ProgramSymbols& symbols, std::string_view file, uint32_t line) {
    std::vector<uint16_t> found;
    for (const CLine& l : symbols.cLines)
        if (l.line == line && sameFile(l.file, file)) found.push_back(l.address);
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

namespace {

// `main` and `_main` name the label main; `_start` names a label _start by
// its own name only. `bare` is the name without a leading `_`, or empty.
bool labelNamed(const CodeLabel& l, std::string_view name, std::string_view bare) {
    return l.name == name || (!bare.empty() && l.name == bare) ||
           (l.name.size() == name.size() + 1 && l.name[0] == '_' && std::string_view(l.name).substr(1) == name);
}

// A local answers to its plain name and to `function.name`, so `i` finds the locals of that name
// in all functions and `main.i` only those of main.
bool variableNamed(const Variable& v, std::string_view name, std::string_view bare) {
    return v.name == name || (!bare.empty() && v.name == bare) || v.assemblerName == name ||
           (v.scope == SymbolScope::Local && v.function + "." + v.name == name);
}

// A lone `_` also gives an empty view, which the callers take as having no second spelling to try.
std::string_view withoutUnderscore(std::string_view name) {
    return !name.empty() && name.front() == '_' ? name.substr(1) : std::string_view{};
}

}  // namespace

std::vector<NamedAddress> addressesOfName(const ProgramSymbols& symbols, std::string_view name) {
    std::vector<NamedAddress> found;
    if (name.empty()) return found;
    const std::string_view bare = withoutUnderscore(name);
    // The first entry for an address in a space stays. A code label thus hides a constant of space
    // C at its address, and the entry keeps the label's form.
    auto add = [&](NamedAddress a) {
        for (const NamedAddress& f : found)
            if (f.address == a.address && f.code == a.code && f.space == a.space) return;
        found.push_back(a);
    };
    for (const CodeLabel& l : symbols.labels)
        if (labelNamed(l, name, bare)) add({l.address, true, 'C'});
    // Locals come in the second pass, so that a global or static of the same name stands before
    // them in the result.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Variable& v : symbols.variables) {
            if (!v.address || (v.scope == SymbolScope::Local) != (pass == 1)) continue;
            if (!variableNamed(v, name, bare)) continue;
            const bool code = v.space == 'C' || v.space == 'D';
            add({*v.address, code, v.space, true});
        }
    }
    return found;
}

// Also true for a variable that has no address, for which addressesOfName finds nothing. The two
// together tell an unknown name from one without a place.
bool hasName(const ProgramSymbols& symbols, std::string_view name) {
    if (name.empty()) return false;
    const std::string_view bare = withoutUnderscore(name);
    return std::ranges::any_of(symbols.labels, [&](const CodeLabel& l) { return labelNamed(l, name, bare); }) ||
           std::ranges::any_of(symbols.variables, [&](const Variable& v) { return variableNamed(v, name, bare); });
}

// The second value is the offset into the variable: one that begins at 30 and owns 33 gives 3
// there. Addresses from 80 up, bytes without an owner and an index not yet built give an empty
// place.
VariablePlace dataVariableAt(const ProgramSymbols& symbols, uint8_t direct) {
    const auto& owners = symbols.index.directOwner;
    if (direct >= owners.size() || owners[direct] < 0) return {};
    const Variable& v = symbols.variables[static_cast<std::size_t>(owners[direct])];
    return {&v, direct - *v.address};
}

namespace {

// The table must be sorted by address. lower_bound stops at the first entry not below the address,
// so only a variable that begins exactly there is found, the first declared if there are several.
const Variable* exactlyAt(const ProgramSymbols& symbols, const std::vector<std::pair<uint32_t, int32_t>>& table,
                          uint16_t address) {
    const auto it = std::lower_bound(table.begin(), table.end(), address,
                                     [](const auto& entry, uint32_t a) { return entry.first < a; });
    if (it == table.end() || it->first != address) return nullptr;
    return &symbols.variables[static_cast<std::size_t>(it->second)];
}

}  // namespace

const Variable* codeConstantAt(const ProgramSymbols& symbols, uint16_t address) {
    return exactlyAt(symbols, symbols.index.codeConstants, address);
}

const Variable* xdataVariableAt(const ProgramSymbols& symbols, uint16_t address) {
    return exactlyAt(symbols, symbols.index.xdataVariables, address);
}

}  // namespace tarno

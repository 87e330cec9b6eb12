/*
 * Turns the text files that SDCC, its assembler and its linker write into a ProgramSymbols with
 * functions, variables, structs and line addresses. The readers for the .cdb, NoICE, map and
 * symbol-table formats go through the text line by line and hand names with addresses to
 * LinkerRecords::add, which sorts them by their prefix. After the last line, resolveRecords joins
 * these records with the declarations and function facts, which only parseCdb supplies. A line
 * that does not fit its format is skipped, and a text without one usable record gives an error in
 * place of symbols.
 */
#include "symbols/symbol_parsers.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "symbols/symbol_text.h"

namespace tarno {

namespace {

// A type chain longer than this is not one SDCC writes.
constexpr std::size_t maxDeclarators = 64;

// The whole text must be digits: `27` gives 27, while `27x`, `-1` and an empty text give nothing.
// The cap of nine digits keeps the value at 999999999 or less, which fits 32 bits.
std::optional<uint32_t> decimal(std::string_view text) {
    uint32_t value = 0;
    if (text.empty() || text.size() > 9) return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The ten characters leave room for a minus sign. Ten digits beyond the range of int32_t, such as
// 9999999999, make from_chars report an error and give nothing.
std::optional<int32_t> signedDecimal(std::string_view text) {
    int32_t value = 0;
    if (text.empty() || text.size() > 10) return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// `1_0` is level 1, sublevel 0; a function's linker record writes the level alone.
bool levelAndSub(std::string_view text, uint32_t& level, uint32_t& sub) {
    const auto underscore = text.find('_');
    const auto l = decimal(text.substr(0, underscore));
    if (!l) return false;
    // The outputs are written before the sublevel is checked, so after a false return they may be
    // half set. Both callers then drop the whole record.
    level = *l;
    sub = 0;
    if (underscore == std::string_view::npos) return true;
    const auto s = decimal(text.substr(underscore + 1));
    if (!s) return false;
    sub = *s;
    return true;
}

}  // namespace

// Works from both ends of the text: `Ldemo.main$i$1_0$3` gives a local `i` of function `main` in
// module `demo`, level 1, sublevel 0, block 3.
std::optional<SymbolName> parseSymbolName(std::string_view text) {
    // The name may hold `$` itself: the scope is the first part, level and
    // block the last two.
    const auto first = text.find('$');
    const auto last = text.rfind('$');
    // At least two separators are needed here. That also puts `last` above 0, so `last - 1` below
    // cannot wrap around.
    if (first == std::string_view::npos || last == first) return std::nullopt;
    const auto middle = text.rfind('$', last - 1);
    // Finding the first separator again means there are only two, as in `G$x$0`. With three or
    // more, what lies between the first and the middle one is the name, so `G$a$b$0_0$0` is named
    // `a$b`.
    if (middle == first || middle == std::string_view::npos) return std::nullopt;
    SymbolName n;
    const std::string_view scope = text.substr(0, first);
    n.name = std::string(text.substr(first + 1, middle - first - 1));
    if (n.name.empty()) return std::nullopt;
    if (!levelAndSub(text.substr(middle + 1, last - middle - 1), n.level, n.sublevel)) return std::nullopt;
    const auto block = decimal(text.substr(last + 1));
    if (!block) return std::nullopt;
    n.block = *block;
    if (scope == "G") {
        n.scope = SymbolScope::Global;
    } else if (scope.size() > 1 && scope[0] == 'F') {
        n.scope = SymbolScope::File;
        n.module = std::string(scope.substr(1));
    } else if (scope.size() > 1 && scope[0] == 'L') {
        n.scope = SymbolScope::Local;
        const auto dot = scope.find('.');
        // Module and function must both be there: `L.main` and `Ldemo.` are refused. The first dot
        // splits them, so a later dot stays in the function's name.
        if (dot == std::string_view::npos || dot == 1 || dot + 1 == scope.size()) return std::nullopt;
        n.module = std::string(scope.substr(1, dot - 1));
        n.function = std::string(scope.substr(dot + 1));
    } else if (scope == "S") {
        n.scope = SymbolScope::Global;  // a struct member
    } else {
        return std::nullopt;
    }
    return n;
}

// Fills the result from left to right and sets `known` last, so an early return can leave a size,
// sign or some declarators behind. Read these only when `known` is true. `({8}DA4d,SI:U)` gives
// size 8, unsigned, one array declarator of count 4 and base Int.
ParsedType parseTypeChain(std::string_view chain) {
    ParsedType t;
    if (chain.size() < 2 || chain.front() != '(' || chain.back() != ')') return t;
    std::string_view body = chain.substr(1, chain.size() - 2);
    if (body.empty() || body.front() != '{') return t;
    const auto close = body.find('}');
    if (close == std::string_view::npos) return t;
    const auto size = decimal(body.substr(1, close - 1));
    if (!size) return t;
    t.size = *size;
    body.remove_prefix(close + 1);
    const auto colon = body.rfind(':');
    if (colon == std::string_view::npos) return t;
    const std::string_view sign = body.substr(colon + 1);
    if (sign != "U" && sign != "S") return t;
    t.isSigned = sign == "S";
    std::string_view parts = body.substr(0, colon);
    std::string_view specifier = parts;
    // The part after the last comma is the base type and the parts before it are declarators, kept
    // in written order. Without a comma there is only a base type.
    const auto lastComma = parts.rfind(',');
    if (lastComma != std::string_view::npos) {
        specifier = parts.substr(lastComma + 1);
        std::string_view declarators = parts.substr(0, lastComma);
        while (!declarators.empty()) {
            if (t.declarators.size() == maxDeclarators) return t;
            const auto comma = declarators.find(',');
            const std::string_view d = declarators.substr(0, comma);
            declarators = comma == std::string_view::npos ? std::string_view{} : declarators.substr(comma + 1);
            Declarator decl;
            if (d == "DF") decl.kind = DeclaratorKind::Function;
            else if (d == "DG") decl.kind = DeclaratorKind::GenericPointer;
            else if (d == "DC") decl.kind = DeclaratorKind::CodePointer;
            else if (d == "DX") decl.kind = DeclaratorKind::XdataPointer;
            else if (d == "DD") decl.kind = DeclaratorKind::DataPointer;
            else if (d == "DP") decl.kind = DeclaratorKind::PdataPointer;
            else if (d == "DI") decl.kind = DeclaratorKind::IdataPointer;
            else if (d.size() > 2 && d.substr(0, 2) == "DA") {
                // 4.2 writes `DA4d`, the older format `DA4`.
                std::string_view n = d.substr(2);
                // `n` holds at least one character here, because `d` is longer than two, so back()
                // is valid. `DAd` becomes an empty count, which decimal refuses.
                if (n.back() == 'd') n.remove_suffix(1);
                const auto count = decimal(n);
                if (!count) return t;
                decl.kind = DeclaratorKind::Array;
                decl.count = *count;
            } else {
                return t;
            }
            t.declarators.push_back(decl);
        }
    }
    // Nothing before the colon, as in `({1}:S)`, reads as Bool.
    if (specifier.empty()) t.base = BaseType::Bool;
    else if (specifier == "SC") t.base = BaseType::Char;
    else if (specifier == "SI") t.base = BaseType::Int;
    else if (specifier == "SL") t.base = BaseType::Long;
    else if (specifier == "SF") t.base = BaseType::Float;
    else if (specifier == "SV") t.base = BaseType::Void;
    else if (specifier == "SX") t.base = BaseType::Sbit;
    else if (specifier.size() > 2 && specifier.substr(0, 2) == "ST") {
        t.base = BaseType::Struct;
        t.structName = std::string(specifier.substr(2));
    } else if (specifier.size() > 2 && specifier.substr(0, 2) == "SB") {
        // A bit field: `SB3$2` starts at bit 3 and is 2 bits wide.
        const std::string_view bits = specifier.substr(2);
        const auto dollar = bits.find('$');
        if (dollar == std::string_view::npos) return t;
        const auto start = decimal(bits.substr(0, dollar));
        const auto width = decimal(bits.substr(dollar + 1));
        // The limit of 255 keeps both values intact in the casts to uint8_t below.
        if (!start || !width || *start > 255 || *width > 255) return t;
        t.base = BaseType::Bit;
        t.bitStart = static_cast<uint8_t>(*start);
        t.bitWidth = static_cast<uint8_t>(*width);
    } else {
        return t;
    }
    // Reached only when every part of the chain was read; the other ways out leave `known` unset.
    t.known = true;
    return t;
}

namespace {

// The text between the parenthesis at `open` and its partner, or npos.
std::size_t matchingParen(std::string_view text, std::size_t open) {
    // `open` must stand on a `(`. The depth is unsigned, so a `)` met first would wrap it around.
    // Both callers make sure of this.
    std::size_t depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        if (text[i] == '(') ++depth;
        else if (text[i] == ')' && --depth == 0) return i;
    }
    return std::string_view::npos;
}

// `<name>(<type>),<fields>`: the name, the type chain with its parentheses
// and the fields after them.
struct NamedRecord {
    // The views point into the text handed to splitNamed, so a record must not be kept longer than
    // that text.
    std::string_view name;
    std::string_view type;
    std::vector<std::string_view> fields;
    std::string_view registers;  // inside `[...]`, for space R
    bool hasRegisters = false;
};

// Splits `G$ticks$0_0$0({2}SI:U),E,0,0` into the name `G$ticks$0_0$0`, the type `({2}SI:U)` and
// the fields `E`, `0`, `0`. Gives nothing when the name is empty or a bracket has no partner.
std::optional<NamedRecord> splitNamed(std::string_view body) {
    NamedRecord r;
    const auto open = body.find('(');
    if (open == std::string_view::npos || open == 0) return std::nullopt;
    const auto close = matchingParen(body, open);
    if (close == std::string_view::npos) return std::nullopt;
    r.name = body.substr(0, open);
    r.type = body.substr(open, close - open + 1);
    std::string_view rest = body.substr(close + 1);
    // The register list is cut off before the fields are split, because its own commas would count
    // as field separators. Text after the `]` is dropped with it.
    const auto bracket = rest.find('[');
    if (bracket != std::string_view::npos) {
        const auto end = rest.find(']', bracket);
        if (end == std::string_view::npos) return std::nullopt;
        r.registers = rest.substr(bracket + 1, end - bracket - 1);
        r.hasRegisters = true;
        rest = rest.substr(0, bracket);
    }
    while (!rest.empty()) {
        // Each round must begin at a comma, which is why the rest is cut so that it still starts
        // with one. Text directly after the type's `)` therefore refuses the record.
        if (rest.front() != ',') return std::nullopt;
        rest.remove_prefix(1);
        const auto comma = rest.find(',');
        r.fields.push_back(rest.substr(0, comma));
        // Sixteen fields pass and a seventeenth refuses the record.
        if (r.fields.size() > 16) return std::nullopt;
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma);
    }
    // `,R,0,0,[r7]` splits into `R`, `0`, `0` and an empty field, and the empty one goes.
    if (!r.fields.empty() && r.fields.back().empty()) r.fields.pop_back();  // the comma before `[regs]`
    return r;
}

// Reads `r7,r6` as 7 and 6, in that order. Only r0 to r7 and at most eight entries are accepted.
// On false, `out` keeps what was read so far, so the caller has to clear it.
bool parseRegisters(std::string_view list, std::vector<uint8_t>& out) {
    while (!list.empty()) {
        const auto comma = list.find(',');
        const std::string_view reg = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        if (reg.size() != 2 || reg[0] != 'r' || reg[1] < '0' || reg[1] > '7') return false;
        if (out.size() == 8) return false;
        out.push_back(static_cast<uint8_t>(reg[1] - '0'));
    }
    return true;
}

// The module counts only for file statics, so a static `init` in two modules makes two keys, while
// a global has one key whichever module mentions it. The maps and sets of functions depend on
// using this same form.
FunctionKey functionKey(const SymbolName& n) {
    return {n.scope, n.scope == SymbolScope::File ? n.module : std::string{}, n.name};
}

// A member that does not read is left out and the struct is kept. Broken parentheses between
// members drop the whole struct, since the start of the next member is then unknown.
void parseStruct(std::string_view body, std::string_view module, std::vector<StructType>& structs) {
    // `F<module>$<tag>[({0}S:S$x$0_0$0({2}SI:S),Z,0,0)...]`
    const auto bracket = body.find('[');
    // The search comes first: a `[` that was found proves that `body` is not empty, which back()
    // needs.
    if (bracket == std::string_view::npos || body.back() != ']') return;
    std::string_view head = body.substr(0, bracket);
    const auto dollar = head.find('$');
    if (dollar == std::string_view::npos || head.empty() || head[0] != 'F') return;
    StructType st;
    st.module = std::string(head.substr(1, dollar - 1));
    // With an empty module part, as in `F$point[...]`, the struct goes to the module of the last
    // `M:` record.
    if (st.module.empty()) st.module = std::string(module);
    st.name = std::string(head.substr(dollar + 1));
    std::string_view members = body.substr(bracket + 1, body.size() - bracket - 2);
    while (!members.empty()) {
        if (members.front() != '(') return;
        // A member holds the parentheses of its own type, so the first `)` is not its end.
        const auto close = matchingParen(members, 0);
        if (close == std::string_view::npos) return;
        std::string_view m = members.substr(1, close - 1);
        // Moves past the member before it is checked, so the `continue` statements below cannot
        // meet it again.
        members.remove_prefix(close + 1);
        // `{0}S:S$x$0_0$0({2}SI:S),Z,0,0`
        if (m.empty() || m.front() != '{') continue;
        const auto brace = m.find('}');
        if (brace == std::string_view::npos) continue;
        const auto offset = decimal(m.substr(1, brace - 1));
        m.remove_prefix(brace + 1);
        if (!offset || m.substr(0, 2) != "S:") continue;
        const auto record = splitNamed(m.substr(2));
        if (!record) continue;
        const auto name = parseSymbolName(record->name);
        if (!name) continue;
        StructMember member;
        member.name = name->name;
        member.offset = *offset;
        member.rawType = std::string(record->type);
        member.type = parseTypeChain(record->type);
        st.members.push_back(std::move(member));
    }
    structs.push_back(std::move(st));
}

}  // namespace

// Chooses the kind by prefix. An `A$` or `C$` name that does not read is dropped and goes no
// further, while an `X` name that does not read falls through, since it may be an ordinary name
// starting with that letter.
void LinkerRecords::add(std::string_view name, uint32_t address, char spaceHint) {
    if (name.size() > 2 && name.substr(0, 2) == "A$") {
        const auto dollar = name.rfind('$');
        const auto line = decimal(name.substr(dollar + 1));
        if (dollar <= 2 || !line || address > 0xFFFF) return;
        asmLines.push_back({std::string(name.substr(2, dollar - 2)), *line, static_cast<uint16_t>(address)});
        return;
    }
    if (name.size() > 2 && name.substr(0, 2) == "C$") {
        // `C$demo.c$27$3_0$8`: the file name may not hold `$`, the rest is fixed.
        const auto fileEnd = name.find('$', 2);
        if (fileEnd == std::string_view::npos || fileEnd == 2 || address > 0xFFFF) return;
        const std::string_view tail = name.substr(fileEnd + 1);
        const auto second = tail.find('$');
        const auto third = second == std::string_view::npos ? second : tail.find('$', second + 1);
        if (third == std::string_view::npos) return;
        const auto line = decimal(tail.substr(0, second));
        const auto block = decimal(tail.substr(third + 1));
        CLine l;
        if (!line || !block || !levelAndSub(tail.substr(second + 1, third - second - 1), l.level, l.sublevel)) return;
        l.file = std::string(name.substr(2, fileEnd - 2));
        l.line = *line;
        l.block = *block;
        l.address = static_cast<uint16_t>(address);
        cLines.push_back(std::move(l));
        return;
    }
    if (name.size() > 1 && name[0] == 'X') {
        // `XG$main$0$0` marks the end of `main`: without the `X` the rest is the function's own
        // debug name, so functionKey gives the key under which its start is looked up.
        if (const auto n = parseSymbolName(name.substr(1)); n && address <= 0xFFFF) {
            ends[functionKey(*n)] = static_cast<uint16_t>(address);
            return;
        }
    }
    if (name.find('$') == std::string_view::npos) {
        plain.push_back({std::string(name), address, spaceHint});
        return;
    }
    symbols.push_back({std::string(name), address, spaceHint});
}

namespace {

bool isFunctionType(const ParsedType& t) {
    // Only the first declarator decides. A pointer to a function, `DC,DF`, starts with the pointer
    // and so counts as a variable.
    return t.known && !t.declarators.empty() && t.declarators.front().kind == DeclaratorKind::Function;
}

// A variable named and scoped as a debug name gives it.
Variable variableNamed(const SymbolName& n) {
    Variable v;
    v.name = n.name;
    v.scope = n.scope;
    v.module = n.module;
    v.function = n.function;
    v.level = n.level;
    v.sublevel = n.sublevel;
    v.block = n.block;
    return v;
}

}  // namespace

// Works in a fixed order: first the set of function names and the declared variables, then the
// debug names, then the plain names for what is still absent. The plain names must come last,
// because they are compared with what the earlier steps produced.
ProgramSymbols resolveRecords(LinkerRecords&& records, std::vector<Variable>&& declared,
                              const std::map<FunctionKey, FunctionFacts>& facts) {
    ProgramSymbols out;
    // From assembler name to index in out.variables. An index stays valid when the vector grows,
    // which a pointer would not.
    std::map<std::string, std::size_t, std::less<>> byName;
    std::set<FunctionKey> functionNames;
    for (const auto& [key, _] : facts) functionNames.insert(key);
    for (Variable& v : declared) {
        if (isFunctionType(v.type) && v.space == 'C') {
            functionNames.insert({v.scope, v.scope == SymbolScope::File ? v.module : std::string{}, v.name});
            continue;
        }
        // An extern or an SFR declared again in every module that uses it.
        if (byName.count(v.assemblerName) != 0) continue;
        // The key is copied and the index taken before the push, because `v` is moved from there.
        byName.emplace(v.assemblerName, out.variables.size());
        out.variables.push_back(std::move(v));
    }
    // For the readers that pass no declarations or facts, an end record is the only thing that
    // marks a name as a function. The set must be complete before the loop below asks it.
    for (const auto& [key, _] : records.ends) functionNames.insert(key);

    for (const LinkerRecords::Symbol& s : records.symbols) {
        const auto n = parseSymbolName(s.name);
        if (!n) continue;
        const FunctionKey key = functionKey(*n);
        if (functionNames.count(key) != 0 && s.address <= 0xFFFF) {
            CodeLabel label;
            label.name = n->name;
            label.address = static_cast<uint16_t>(s.address);
            label.isFunction = true;
            label.scope = n->scope;
            label.module = n->module;
            // Start and end come as separate records and meet here through the shared key.
            if (const auto end = records.ends.find(key); end != records.ends.end()) label.end = end->second;
            if (const auto f = facts.find(key); f != facts.end()) {
                // A global's name holds no module: its F: record stands under the one that defines it.
                if (label.module.empty()) label.module = f->second.module;
                label.isInterrupt = f->second.isInterrupt;
                label.interruptNumber = f->second.number;
                label.bank = f->second.bank;
            }
            out.labels.push_back(std::move(label));
            continue;
        }
        const auto found = byName.find(s.name);
        if (found != byName.end()) {
            // The declaration keeps its type and space and only gains the address, cut to its low
            // 24 bits. When a name comes twice, the later address stands.
            out.variables[found->second].address = s.address & 0xFFFFFF;
            continue;
        }
        // An address without its declaration: a local of a leaf function
        // that the overlay segment holds, or a name from a map or NoICE file.
        Variable v = variableNamed(*n);
        v.address = s.address & 0xFFFFFF;
        // A space known from the area wins. Without one, a local at 0x08 gets `E`, while a global
        // at 0x08 or a local at 0x90 stays `?`.
        v.space = s.spaceHint != '?' ? s.spaceHint : (n->scope == SymbolScope::Local && s.address < 0x80 ? 'E' : '?');
        v.assemblerName = s.name;
        // A second record of the same name then only updates this variable's address.
        byName.emplace(s.name, out.variables.size());
        out.variables.push_back(std::move(v));
    }
    // Plain names (`_ticks`, `_main`) add what the debug names did not give.
    std::set<std::pair<std::string, uint32_t>> named;  // (C name, address) already known
    // Name and address are compared together: `_ticks` at 0x08 is dropped when `ticks` is known at
    // 0x08, but kept when it lies elsewhere.
    for (const CodeLabel& l : out.labels) named.emplace(l.name, l.address);
    for (const Variable& v : out.variables)
        if (v.address) named.emplace(v.name, *v.address);
    std::optional<uint32_t> overlayStart, overlaySize;
    for (const LinkerRecords::Symbol& s : records.plain) {
        // The library's frame pointers, data bytes that the stack locals are
        // counted from, and the overlay segment, by the linker's own names.
        if (s.address <= 0xFF && s.name == "_bp") out.linker.framePointer = static_cast<uint8_t>(s.address);
        if (s.address <= 0xFF && s.name == "_bpx") out.linker.externalFramePointer = static_cast<uint8_t>(s.address);
        if (s.name == "s_OSEG") overlayStart = s.address;
        if (s.name == "l_OSEG") overlaySize = s.address;
        // The starts and lengths of areas are not symbols of the program. This skip has to stay
        // below the two tests for the overlay segment, whose names it would drop as well.
        if (s.name.size() > 2 && (s.name.substr(0, 2) == "s_" || s.name.substr(0, 2) == "l_")) continue;
        // The C name without its leading underscore, `ticks` for `_ticks`. It is empty for a name
        // that has none, and such a name is then used as it stands.
        const std::string_view bare = s.name.front() == '_' ? std::string_view(s.name).substr(1) : std::string_view{};
        if (!bare.empty() && named.count({std::string(bare), s.address}) != 0) continue;
        // Keeps a name that appears twice at one address from being added twice.
        if (!named.emplace(s.name, s.address).second) continue;
        // The map and the symbol table can give the space `C`. Plain names from a .cdb or NoICE
        // file carry `?`, so they become variables of unknown space below.
        if (s.spaceHint == 'C' && s.address <= 0xFFFF) {
            CodeLabel label;
            label.name = s.name;
            label.address = static_cast<uint16_t>(s.address);
            out.labels.push_back(std::move(label));
            continue;
        }
        Variable v;
        v.name = bare.empty() ? s.name : std::string(bare);
        v.assemblerName = s.name;
        v.address = s.address & 0xFFFFFF;
        v.space = s.spaceHint;
        out.variables.push_back(std::move(v));
    }
    // The shown name of a global or file static is `_name`, as SDCC's listing writes it.
    for (Variable& v : out.variables)
        if (v.assemblerName.find('$') != std::string::npos) v.assemblerName.clear();
    out.asmLines = std::move(records.asmLines);
    out.cLines = std::move(records.cLines);
    // A start without a length, or the reverse, sets no overlay.
    if (overlayStart && overlaySize) out.linker.overlay = AddressRange{*overlayStart, *overlaySize};
    // Comes after the last use of `byName`, whose indexes hold only while out.variables keeps its
    // order.
    finishSymbols(out);
    return out;
}

// Collects records by the letter before the colon and resolves them only after the last line, so
// `S:`, `F:` and `L:` records may come in any order. The `M:` record is the exception: it sets the
// module for the `F:` and `T:` records that follow it.
SymbolParse parseCdb(std::string_view text) {
    // A NUL byte is taken as the sign of a binary file.
    if (text.find('\0') != std::string_view::npos) return {std::nullopt, "not a text file"};
    LinkerRecords records;
    std::vector<Variable> declared;
    std::vector<StructType> structs;
    std::map<FunctionKey, FunctionFacts> facts;
    std::string module;
    std::vector<std::string> modules;
    std::set<std::string, std::less<>> seenModules;
    std::size_t known = 0;
    std::size_t lines = 0;
    forEachLine(text, [&](std::string_view line) {
        ++lines;
        if (line.size() < 2 || line[1] != ':') return;
        const std::string_view body = line.substr(2);
        switch (line[0]) {
        case 'M':
            module = std::string(body);
            // Each module is listed once, in the order of first appearance; the set only answers
            // whether it was seen.
            if (seenModules.insert(module).second) modules.push_back(module);
            ++known;
            return;
        case 'F': {
            const auto r = splitNamed(body);
            const auto n = r ? parseSymbolName(r->name) : std::nullopt;
            // Six fields are needed because indexes 3 to 5 are read below: `Z,0,0,1,3,2` gives an
            // interrupt function with number 3 and bank 2.
            if (!n || r->fields.size() < 6) return;
            const auto isr = decimal(r->fields[3]);
            const auto number = decimal(r->fields[4]);
            const auto bank = decimal(r->fields[5]);
            FunctionFacts f;
            f.module = module;
            f.isInterrupt = isr && *isr != 0;
            f.number = number ? static_cast<uint8_t>(*number) : 0;
            // The mask keeps the bank between 0 and 3.
            f.bank = bank ? static_cast<uint8_t>(*bank & 3) : 0;
            facts[functionKey(*n)] = f;
            ++known;
            return;
        }
        case 'S': {
            const auto r = splitNamed(body);
            const auto n = r ? parseSymbolName(r->name) : std::nullopt;
            // The address space is a single letter, so a first field of another length drops the
            // record.
            if (!n || r->fields.empty() || r->fields[0].size() != 1) return;
            Variable v = variableNamed(*n);
            v.rawType = std::string(r->type);
            v.type = parseTypeChain(r->type);
            v.space = r->fields[0][0];
            if (r->fields.size() > 1) v.onStack = r->fields[1] == "1";
            // Offsets can be negative, hence the signed reader; one that does not read counts as
            // 0.
            if (r->fields.size() > 2) v.stackOffset = signedDecimal(r->fields[2]).value_or(0);
            v.inRegisters = v.space == 'R';
            // A list with one bad entry is emptied, so that no partial set of registers is shown.
            if (r->hasRegisters && !parseRegisters(r->registers, v.registers)) v.registers.clear();
            v.assemblerName = std::string(r->name);  // the key the linker's records match
            declared.push_back(std::move(v));
            ++known;
            return;
        }
        case 'T':
            parseStruct(body, module, structs);
            ++known;
            return;
        case 'L': {
            // The address follows the last colon: `G$ticks$0_0$0:8` gives that name and address 8.
            // The space is passed as `?`, since the matching `S:` record supplies it.
            const auto colon = body.rfind(':');
            if (colon == std::string_view::npos) return;
            const auto address = hexNumber(body.substr(colon + 1));
            if (!address) return;
            records.add(body.substr(0, colon), *address, '?');
            ++known;
            return;
        }
        default:
            return;
        }
    });
    if (known == 0) return {std::nullopt, lines == 0 ? "empty" : "no SDCC debug records"};
    // `records` and `declared` are moved from here and must not be read afterwards. Structs and
    // modules need no addresses, so they are attached to the finished result.
    ProgramSymbols symbols = resolveRecords(std::move(records), std::move(declared), facts);
    symbols.structs = std::move(structs);
    symbols.modules = std::move(modules);
    return {std::move(symbols), {}};
}

SymbolParse parseNoi(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return {std::nullopt, "not a text file"};
    LinkerRecords records;
    std::size_t known = 0;
    forEachLine(text, [&](std::string_view line) {
        // Asks for up to four words although three are wanted: a line with something after the
        // address then gives four and is refused, where a limit of three would fold the extra text
        // into the last word.
        const auto words = splitWords(line, 4);
        if (words.size() != 3 || words[0] != "DEF") return;
        std::string_view number = words[2];
        // The prefix is required, then cut off, because hexNumber takes bare digits.
        if (number.substr(0, 2) != "0x" && number.substr(0, 2) != "0X") return;
        const auto address = hexNumber(number.substr(2));
        if (!address) return;
        records.add(words[1], *address, '?');
        ++known;
    });
    if (known == 0) return {std::nullopt, "no DEF lines"};
    return {resolveRecords(std::move(records), {}, {}), {}};
}

SymbolParse parseMap(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return {std::nullopt, "not a text file"};
    LinkerRecords records;
    std::size_t known = 0;
    // State carried from line to line: an area line sets it, and the symbol lines below that area
    // take it until the next area line.
    char space = '?';
    bool sawHeader = false;
    forEachLine(text, [&](std::string_view line) {
        if (line.find("ASxxxx Linker") != std::string_view::npos) sawHeader = true;
        const auto words = splitWords(line, 12);
        if (words.empty()) return;
        // An area line: `DSEG    00000000    00000080 =   128. bytes (REL,CON)`.
        // The absolute symbols' area, `.  .ABS.`, holds the SFRs' names and
        // equates: no space of their own, and no code.
        const bool areaLine = line.front() != ' ' && line.substr(0, 2) != "C:";
        if (areaLine && words.size() >= 4 && words[3] == "=") {
            // The attributes run from the `(` to the end of the line; without a parenthesis they
            // are empty.
            space = areaSpace(words[0], line.substr(line.find('(') == std::string_view::npos ? line.size() : line.find('(')));
            return;
        }
        if (areaLine && words.size() >= 5 && words[0] == "." && words[1] == ".ABS." && words[4] == "=") {
            // Without this reset the absolute symbols would take the space of the area listed
            // before them.
            space = '?';
            return;
        }
        // A symbol line: `     00000008  _ticks   demo`, or `C:   ...` in a code area.
        std::size_t first = 0;
        // The `C:` mark shifts the address and the name by one word.
        if (words[0] == "C:") first = 1;
        // The address column is eight digits wide, which tells symbol lines from headings and
        // other text. Words after the name are not used.
        if (words.size() < first + 2 || words[first].size() != 8) return;
        const auto address = hexNumber(words[first]);
        if (!address) return;
        records.add(words[first + 1], *address, space);
        ++known;
    });
    // The header is required as well, because other listings can also hold eight-digit numbers
    // followed by a word.
    if (!sawHeader || known == 0) return {std::nullopt, "not a linker map"};
    return {resolveRecords(std::move(records), {}, {}), {}};
}

namespace {

// The flags of the assembler's area table that tell an area's kind. DATA has
// none of its own.
constexpr uint32_t absoluteArea = 0x08, codeArea = 0x20, xdataArea = 0x40, bitArea = 0x80;

// The space of an absolute area's labels: by its flags, else by the names of
// the data areas; any other absolute area holds code, as `.area CODE (ABS)` does.
char absoluteAreaSpace(std::string_view name, uint32_t flags) {
    // The flags are tested before the name. For `CODE2` with flags 8 only the absolute bit is set
    // and no data name matches, so the result is `C`; flags 48 give `F` whatever the name.
    if ((flags & codeArea) != 0) return 'C';
    if ((flags & xdataArea) != 0) return 'F';
    if ((flags & bitArea) != 0) return 'H';
    // Compares only the beginning, so `DSEG1` counts as `DSEG`; areaSpace is then asked about the
    // listed name, not the longer one.
    for (std::string_view data : {"DSEG", "DABS", "ISEG", "IABS", "OSEG", "SSEG", "BSEG", "XSEG", "XABS", "PSEG"})
        if (name.substr(0, data.size()) == data) return areaSpace(data, {});
    return 'C';
}

// The area table at the end of a symbol table: `   4 CODE2   size   3E   flags    8`,
// number and flags in hex. Gives each area's space when it is absolute.
std::map<uint32_t, char> absoluteAreas(std::string_view text) {
    std::map<uint32_t, char> areas;
    forEachLine(text, [&](std::string_view line) {
        const auto words = splitWords(line, 7);
        if (words.size() != 6 || words[2] != "size" || words[4] != "flags") return;
        const auto number = hexNumber(words[0]);
        const auto flags = hexNumber(words[5]);
        // Relocatable areas are left out on purpose: parseSym takes a number absent from this map
        // as the sign that a label's value is no final address.
        if (number && flags && (*flags & absoluteArea) != 0) areas[*number] = absoluteAreaSpace(words[1], *flags);
    });
    return areas;
}

}  // namespace

SymbolParse parseSym(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return {std::nullopt, "not a text file"};
    // The area table stands at the end, after the labels that need it, so the text is read twice:
    // first for the areas, then for the symbols.
    const std::map<uint32_t, char> areas = absoluteAreas(text);
    LinkerRecords records;
    std::size_t known = 0;
    bool sawHeader = false;
    // One symbol a line, or several in columns split by `|` (sdas8051 -plosgff).
    const auto readCell = [&](std::string_view cell) {
        const auto words = splitWords(cell, 6);
        if (words.size() >= 3 && words.size() <= 4 && words[1] == "=") {
            // An equate, `    name   =  0000E0 L`: only absolute values are addresses.
            const std::string_view name = words[0];
            const std::string_view flags = words.size() == 4 ? words[3] : std::string_view{};
            // A value marked `R` is relocatable and not final yet. Names that start with a dot are
            // left out too, here and among the labels.
            if (name.front() == '.' || flags.find('R') != std::string_view::npos) return;
            const auto address = hexNumber(words[2]);
            if (!address) return;
            records.add(name, *address, '?');
            ++known;
            return;
        }
        // A label, `  4 main       000100 R`: its value is an address only in
        // an absolute area; elsewhere it counts from the module's area start.
        if (words.size() != 4 || words[3].find('R') == std::string_view::npos) return;
        // Hex like the area table's own numbers, so that both sides of the lookup agree: `A` is
        // area 10 in each.
        const auto area = hexNumber(words[0]);
        const auto address = hexNumber(words[2]);
        if (!area || !address || words[1].front() == '.') return;
        const auto found = areas.find(*area);
        if (found == areas.end()) return;
        // The area's space goes along with the name, so resolveRecords can turn a plain name in a
        // code area into a code label and one in a data area into a variable.
        records.add(words[1], *address, found->second);
        ++known;
    };
    forEachLine(text, [&](std::string_view line) {
        if (line.find("ASxxxx Assembler") != std::string_view::npos) sawHeader = true;
        // Cuts off one cell per round. Without a `|` the cell is the whole rest, and the emptied
        // line ends the loop.
        while (!line.empty()) {
            const auto bar = line.find('|');
            readCell(line.substr(0, bar));
            line = bar == std::string_view::npos ? std::string_view{} : line.substr(bar + 1);
        }
    });
    if (!sawHeader || known == 0) return {std::nullopt, "not an assembler symbol table"};
    return {resolveRecords(std::move(records), {}, {}), {}};
}

}  // namespace tarno

// Which variable a name stands for at the pc (findVariable of variable_value.h).
#include <algorithm>
#include <string>
#include <vector>

#include "debugger/variable_value.h"
#include "symbols/block_scope.h"

namespace tarno {
namespace {

// `util.c`, `util`, `lib/my-file.c`: the module SDCC names after a file.
std::string moduleOfFile(std::string_view file) {
    // The directory goes first, so a dot in it is not taken for the extension. `lib/my-file.c`
    // becomes `my-file.c`, then `my-file`, then `my_file`. A name that starts with its only dot is
    // kept whole.
    if (const auto slash = file.find_last_of('/'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
    if (const auto dot = file.rfind('.'); dot != std::string_view::npos && dot > 0) file = file.substr(0, dot);
    std::string module(file);
    std::replace_if(module.begin(), module.end(), [](char c) { return c == '-' || c == ' '; }, '_');
    return module;
}

// The file a module was compiled from, as its line records name it.
std::string fileOfModule(const ProgramSymbols& symbols, const std::string& module) {
    for (const CLine& line : symbols.cLines) {
        // A negative index stands for no function and must not reach the labels.
        if (line.function < 0) continue;
        const CodeLabel& f = symbols.labels[static_cast<std::size_t>(line.function)];
        // A module's function can have lines from an included file, so the file's own name must
        // lead back to the module too.
        if (f.module == module && moduleOfFile(line.file) == module) return line.file;
    }
    // No line record names the file, so the usual name is put together from the module.
    return module + ".c";
}

// `[file:][function.]name`
FoundVariable just(const Variable* v) {
    FoundVariable found;
    found.variable = v;
    return found;
}

// The parts are views into the name that was asked, which must outlive them; an empty part was not
// given.
struct AskedName {
    std::string_view file;
    std::string_view function;
    std::string_view bare;
};

AskedName splitName(std::string_view name) {
    AskedName asked;
    // The colon is split off before the dot is looked for, or the dot of a file name would end the
    // function's part. `lib/util.c:main.i` gives the file `lib/util.c`, the function `main` and
    // the bare name `i`.
    if (const auto colon = name.rfind(':'); colon != std::string_view::npos) {
        asked.file = name.substr(0, colon);
        name.remove_prefix(colon + 1);
    }
    if (const auto dot = name.find('.'); dot != std::string_view::npos) {
        asked.function = name.substr(0, dot);
        name.remove_prefix(dot + 1);
    }
    asked.bare = name;
    return asked;
}

// A home that keeps its value whether or not the function runs: not a
// register, not the stack, not the overlay segment (which the locals of
// every function that calls none share). Without the map the overlay is
// not known, and no byte of data memory is taken to be fixed.
bool hasFixedHome(const ProgramSymbols& symbols, const Variable& v) {
    if (!v.address || v.inRegisters || v.onStack) return false;
    switch (v.space) {
        case 'E':
        case 'G':
            // Without the map this is false before `holds` is asked, so such a variable is not
            // offered outside its function.
            return symbols.linker.overlay && !symbols.linker.overlay->holds(*v.address);
        case 'F':
        case 'P':
        case 'H':
        case 'C':
        case 'D': return true;
        default: return false;
    }
}

std::string localLabel(const FunctionBlocks& blocks, const Variable& v) {
    std::string label = v.function + "." + v.name;
    // Deeper locals can share both function and name, so only they need their block in the label:
    // `main.i (block of util.c:12)`, or the block's number when no line is recorded for it.
    if (v.level <= 1) return label;
    if (const CLine* first = blocks.firstLine(v.block))
        return label + " (block of " + first->file + ":" + std::to_string(first->line) + ")";
    return label + " (block " + std::to_string(v.block) + ")";
}

std::string staticLabel(const ProgramSymbols& symbols, const Variable& v) {
    return v.scope == SymbolScope::File ? fileOfModule(symbols, v.module) + ":" + v.name : v.name;
}

// One lookup of one name at one pc. An answer takes one of four forms: a variable, a list of
// candidates with the reason for it, a problem in words, or none of these, which tells the caller
// inside to try the next scope.
struct Lookup {
    const ProgramSymbols& symbols;
    std::string_view asked;
    uint16_t pc;

    FoundVariable problem(std::string text) const {
        FoundVariable found;
        found.problem = std::move(text);
        return found;
    }

    // `variable` is left unset, so callers must look at the candidates before taking an answer to
    // be empty. The count is read from `found`, as the list has been moved there.
    FoundVariable several(std::vector<VariableCandidate> candidates, std::string why) const {
        FoundVariable found;
        found.candidates = std::move(candidates);
        found.why = std::string(asked) + " is one of " + std::to_string(found.candidates.size()) + " (" + why + ")";
        return found;
    }

    // Of a function's locals of one name, the one in scope at the pc; every
    // one that might be when the records leave it open; nothing when none is.
    FoundVariable inScope(const CodeLabel& function, const std::vector<const Variable*>& locals,
                          const FoundVariable& otherwise) const {
        const FunctionBlocks blocks(symbols, function);
        const Variable* best = nullptr;
        std::vector<const Variable*> unsure;
        for (const Variable* v : locals) {
            // The scope is asked for every local, because an inner block's variable may come later
            // in the list than the outer one it hides.
            const InScope s = blocks.scopeAt(*v, pc);
            if (s == InScope::Unsure) unsure.push_back(v);
            if (s != InScope::Yes) continue;
            // The deepest level wins, as in C; at equal levels the higher block number does.
            if (!best || v->level > best->level || (v->level == best->level && v->block > best->block)) best = v;
        }
        // One in scope hides those outside it; one at its level or above is not in scope with it.
        if (best)
            std::erase_if(unsure, [&](const Variable* v) { return v->level <= best->level; });
        if (unsure.empty()) return best ? just(best) : FoundVariable{};
        std::vector<VariableCandidate> candidates;
        if (best) candidates.push_back({best, localLabel(blocks, *best)});
        for (const Variable* v : unsure) candidates.push_back({v, localLabel(blocks, *v)});
        // The outer variable is a candidate only when no local is certain, because a certain one
        // hides it.
        if (!best && otherwise.variable) candidates.push_back({otherwise.variable, staticLabel(symbols, *otherwise.variable)});
        return several(std::move(candidates), "the symbols do not tell which block the pc is in");
    }

    // `function.name`: in scope where the pc is in the function, else any of
    // that name with a fixed home.
    FoundVariable namedLocal(const AskedName& n, const CodeLabel* here) const {
        // An empty module means that no file was asked, and the function is then looked for in
        // every module.
        const std::string module = n.file.empty() ? std::string{} : moduleOfFile(n.file);
        std::vector<const Variable*> locals;
        for (const Variable& v : symbols.variables)
            if (v.scope == SymbolScope::Local && v.function == n.function && v.name == n.bare &&
                (module.empty() || v.module == module))
                locals.push_back(&v);
        if (locals.empty()) return problem(std::string(asked) + " is not known");
        // Functions of the same name can exist in several modules, so the locals of the one the pc
        // is in are tried before the rest.
        std::vector<const Variable*> ofHere;
        if (here)
            for (const Variable* v : locals)
                if (isLocalOf(*v, *here)) ofHere.push_back(v);
        const bool pcInIt = !ofHere.empty();
        if (pcInIt) {
            // No outer variable is passed on: a name with its function in front can only mean a
            // local.
            FoundVariable found = inScope(*here, ofHere, {});
            if (found.variable || !found.candidates.empty()) return found;
        }
        // Reached when the pc is outside the function or in none of the blocks. A value with a
        // fixed home can still be read there, whereas a register or stack slot would show what
        // some other code put in it.
        std::vector<const Variable*> fixed;
        for (const Variable* v : locals)
            if (hasFixedHome(symbols, *v)) fixed.push_back(v);
        if (fixed.size() == 1) return just(fixed.front());
        if (fixed.size() > 1) {
            const CodeLabel* function = functionOf(*fixed.front());
            std::vector<VariableCandidate> candidates;
            for (const Variable* v : fixed)
                candidates.push_back({v, function ? localLabel(FunctionBlocks(symbols, *function), *v)
                                                  : v->function + "." + v->name});
            return several(std::move(candidates), "the pc is in none of their blocks");
        }
        // The two messages tell apart a pc in the wrong block and a pc in the wrong function.
        if (pcInIt) return problem(std::string(asked) + " is not in scope where the pc is");
        return problem(std::string(asked) + " is a local of " + locals.front()->function + ": the pc is not in it");
    }

    const CodeLabel* functionOf(const Variable& local) const {
        for (const CodeLabel* f : symbols.functions())
            if (isLocalOf(local, *f)) return f;
        return nullptr;
    }

    // A static of the module, else a global, else the statics of other files.
    FoundVariable fileScope(const AskedName& n, const std::string& module, bool moduleAsked) const {
        const Variable* own = nullptr;
        const Variable* global = nullptr;
        std::vector<const Variable*> statics;
        for (const Variable& v : symbols.variables) {
            if (v.scope == SymbolScope::Local) continue;
            // The assembler's name counts only when no file was named.
            if (v.name != n.bare && (moduleAsked || v.assemblerName != n.bare)) continue;
            // A declaration with an address before an extern one without.
            auto better = [&](const Variable* old) { return !old || (!old->address && v.address); };
            if (v.scope == SymbolScope::Global) {
                if (better(global)) global = &v;
                continue;
            }
            // Statics of all modules are gathered, also when one of them fits, because the label
            // below depends on how many there are.
            statics.push_back(&v);
            if (!module.empty() && v.module == module && better(own)) own = &v;
        }
        // Named as the file it belongs to where another variable has its name.
        auto labelled = [&](const Variable* v) {
            FoundVariable found = just(v);
            // One static and one global of the same name already make two, and the answer is then
            // shown with its file.
            if (statics.size() + (global ? 1 : 0) > 1) found.shownAs = staticLabel(symbols, *v);
            return found;
        };
        // A static hides a global of the same name within its own file, so it is asked first.
        if (own) return labelled(own);
        if (global) return labelled(global);
        // A file was named, so statics of other files are no answer and are not offered.
        if (moduleAsked) return {};
        if (statics.size() == 1) {
            FoundVariable found = just(statics.front());
            // The only static of that name belongs to another file than the pc's, so it is shown
            // with its file even though nothing else shares the name.
            found.shownAs = staticLabel(symbols, *statics.front());
            return found;
        }
        if (statics.empty()) return {};
        std::vector<VariableCandidate> candidates;
        for (const Variable* v : statics) candidates.push_back({v, staticLabel(symbols, *v)});
        return several(std::move(candidates), "a static of each file; file.c:" + std::string(n.bare) + " names one");
    }

    FoundVariable find() const {
        const AskedName n = splitName(asked);
        // An empty name, or a file part made of blanks alone, could match nothing sensible and is
        // refused before any search.
        if (n.bare.empty() || (!n.file.empty() && n.file.find_first_not_of(' ') == std::string_view::npos))
            return problem(std::string(asked) + " is not known");
        const CodeLabel* here = functionContaining(symbols, pc);
        if (!n.function.empty()) return namedLocal(n, here);
        const bool moduleAsked = !n.file.empty();
        // The file that was asked for comes first, then the module of the function at the pc;
        // outside any function there is no module, and no static counts as the pc's own.
        const std::string module = moduleAsked ? moduleOfFile(n.file) : here ? here->module : std::string{};
        // Looked up before the locals, although they hide it, because inScope needs it as a
        // candidate when the blocks leave the scope open.
        FoundVariable outer = fileScope(n, module, moduleAsked);
        // Naming a file asks for a variable at file level, so the locals are passed over.
        if (!moduleAsked && here) {
            std::vector<const Variable*> locals;
            for (const Variable& v : symbols.variables)
                if (v.name == n.bare && isLocalOf(v, *here)) locals.push_back(&v);
            if (!locals.empty()) {
                FoundVariable local = inScope(*here, locals, outer);
                if (local.variable || !local.candidates.empty()) return local;
                // Locals exist but none is in scope. An outer variable is then the right answer
                // and is returned below; only without one is this a problem.
                if (!outer.variable && outer.candidates.empty())
                    return problem(std::string(asked) + " is not in scope where the pc is (" + here->name + "." +
                                   std::string(n.bare) + " names the locals of that name)");
            }
        }
        if (outer.variable || !outer.candidates.empty()) return outer;
        if (moduleAsked) return problem(std::string(asked) + " is not known");
        // The assembler's name of a global: _total for total.
        if (n.bare.size() > 1 && n.bare.front() == '_') {
            FoundVariable bare = Lookup{symbols, n.bare.substr(1), pc}.find();
            if (bare.variable || !bare.candidates.empty()) return bare;
        }
        for (const Variable& v : symbols.variables) {
            // Nothing fits at the pc, so the first local of that name in any function serves to
            // explain why. The longer form is suggested only where namedLocal could read it from
            // outside.
            if (v.scope != SymbolScope::Local || v.name != n.bare) continue;
            std::string text = std::string(asked) + " is a local of " + v.function + ": the pc is not in it";
            if (hasFixedHome(symbols, v)) text += " (" + v.function + "." + v.name + " names it)";
            return problem(std::move(text));
        }
        return problem(std::string(asked) + " is not known");
    }
};

}  // namespace

FoundVariable findVariable(const ProgramSymbols& symbols, std::string_view name, uint16_t pc) {
    // The result points into symbols.variables, so the symbols must outlive it and that list must
    // not change while it is in use.
    return Lookup{symbols, name, pc}.find();
}

}  // namespace tarno

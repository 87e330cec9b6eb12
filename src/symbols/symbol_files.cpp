#include "symbols/symbol_files.h"

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <memory>

#include "symbols/symbol_parsers.h"

namespace tarno {

namespace {

std::string_view baseName(std::string_view path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view extensionOf(std::string_view path) {
    const std::string_view base = baseName(path);
    const auto dot = base.rfind('.');
    return dot == std::string_view::npos ? std::string_view{} : base.substr(dot + 1);
}

bool exists(const std::string& path) {
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode);
}

// The whole file, or nothing and why.
std::optional<std::string> readWhole(const std::string& path, std::string& error) {
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = "cannot be read";
        return std::nullopt;
    }
    std::string text;
    std::array<char, 65536> buffer{};
    for (;;) {
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file.get());
        if (n == 0) break;
        if (text.size() + n > maxSymbolFileBytes) {
            error = "larger than 32 MB";
            return std::nullopt;
        }
        text.append(buffer.data(), n);
    }
    if (std::ferror(file.get()) != 0) {
        error = "cannot be read";
        return std::nullopt;
    }
    return text;
}

SymbolParse parseByExtension(std::string_view extension, std::string_view text) {
    if (extension == "rst" || extension == "lst") return parseRst(text);
    if (extension == "noi") return parseNoi(text);
    if (extension == "map") return parseMap(text);
    if (extension == "sym") return parseSym(text);
    return parseCdb(text);
}

SymbolLoad readOne(const std::string& path) {
    std::string error;
    const auto text = readWhole(path, error);
    SymbolParse parse = text ? parseByExtension(extensionOf(path), *text) : SymbolParse{std::nullopt, error};
    if (!parse.symbols) return {std::nullopt, std::string(baseName(path)) + ": " + parse.error + ", symbols not loaded"};
    return {std::move(parse.symbols), {}};
}

// What a listing adds to a .cdb.
void addFromListing(ProgramSymbols& symbols, const ProgramSymbols& listing) {
    for (Variable& v : symbols.variables) {
        if (v.address || v.space != 'H' || v.scope == SymbolScope::Local) continue;
        for (const Variable& l : listing.variables)
            if (l.space == 'H' && l.address && l.assemblerName == "_" + v.name) v.address = l.address;
    }
    // The listing's labels: startup code, and all of a program in assembly.
    for (const CodeLabel& label : listing.labels)
        if (labelAt(symbols, label.address) == nullptr) symbols.labels.push_back(label);
    finishSymbols(symbols);
}

// What a .cdb cannot say and the linker's files beside it can: the frame
// pointers and the overlay segment, from the map, else the NoICE file.
void addLinkerFacts(ProgramSymbols& symbols, const std::string& stem) {
    for (const char* extension : {"map", "noi"}) {
        const std::string path = stem + extension;
        if (!exists(path)) continue;
        SymbolLoad linker = readOne(path);
        if (!linker.symbols) continue;
        symbols.linker = linker.symbols->linker;
        return;
    }
}

}  // namespace

std::string symbolSummary(std::string_view fileName, const ProgramSymbols& symbols) {
    std::size_t functions = 0;
    for (const CodeLabel& l : symbols.labels) functions += l.isFunction ? 1 : 0;
    std::size_t lines = 0;
    const CLine* previous = nullptr;
    for (const CLine& l : symbols.cLines) {
        lines += previous == nullptr || previous->line != l.line || previous->file != l.file ? 1 : 0;
        previous = &l;
    }
    std::string text = "Symbols from " + std::string(baseName(fileName)) + ": ";
    text += std::to_string(functions) + (functions == 1 ? " function, " : " functions, ");
    text += std::to_string(symbols.labels.size() - functions) + (symbols.labels.size() - functions == 1 ? " label, " : " labels, ");
    text += std::to_string(lines) + (lines == 1 ? " C line" : " C lines");
    return text;
}

SymbolLoad loadSymbolFile(const std::string& path) {
    if (!exists(path)) return {std::nullopt, std::string(baseName(path)) + ": not found, symbols not loaded"};
    SymbolLoad load = readOne(path);
    if (!load.symbols) return load;
    load.symbols->source = path;
    if (extensionOf(path) == "cdb") {
        const std::string listing = path.substr(0, path.size() - 3) + "rst";
        if (exists(listing))
            if (SymbolLoad extra = readOne(listing); extra.symbols) addFromListing(*load.symbols, *extra.symbols);
        addLinkerFacts(*load.symbols, path.substr(0, path.size() - 3));
    }
    load.message = symbolSummary(path, *load.symbols);
    return load;
}

SymbolLoad loadSymbolsBeside(const std::string& programPath) {
    const auto slash = programPath.find_last_of('/');
    const auto dot = programPath.rfind('.');
    const std::string stem =
        dot == std::string::npos || (slash != std::string::npos && dot < slash) ? programPath : programPath.substr(0, dot);
    std::string firstFailure;
    std::string failedName;
    for (const char* extension : {"cdb", "rst", "noi", "map", "sym"}) {
        const std::string path = stem + "." + extension;
        if (!exists(path)) continue;
        SymbolLoad load = loadSymbolFile(path);
        if (load.symbols) {
            // Still one line: the file that did not read is named after the one that did.
            if (!failedName.empty()) load.message += "; " + failedName + " not read";
            return load;
        }
        if (firstFailure.empty()) {
            firstFailure = load.message;
            failedName = std::string(baseName(path));
        }
    }
    return {std::nullopt, firstFailure};
}

}  // namespace tarno

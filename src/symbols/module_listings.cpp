/*
 * Reads from a map which objects were linked, works out where their listings may lie, and merges
 * the symbols of a listing or a map into those already read. The names from linkedObjects feed
 * listingPlaces, which only builds paths and does not test whether a file is there. Both merging
 * functions change the given symbols in place, and an address or name already there is kept over
 * an added one. They end in finishSymbols, so the result can be searched at once.
 */
#include "symbols/module_listings.h"

#include <filesystem>
#include <set>

#include "symbols/symbol_text.h"

namespace tarno {

namespace {

namespace fs = std::filesystem;

// More objects than this in one map are not looked for: each costs a few stats.
constexpr std::size_t maxObjects = 1000;
// How far above the map's folder the linker may have run.
constexpr int foldersUp = 8;

// SDCC's module name for a file: its base name without the extension, `-`
// and blanks made `_`.
std::string moduleOf(const fs::path& file) {
    std::string name = file.stem().string();
    for (char& c : name)
        if (c == '-' || c == ' ') c = '_';
    return name;
}

// Each module has one entry, with its paths in the order they were added. The caller's order is
// therefore the search order, and a path added again keeps its earlier rank.
void addPlace(std::vector<ListingPlaces>& places, const std::string& module, const std::string& path) {
    for (ListingPlaces& place : places) {
        if (place.module != module) continue;
        for (const std::string& known : place.paths)
            if (known == path) return;
        place.paths.push_back(path);
        return;
    }
    places.push_back({module, {path}});
}

}  // namespace

std::vector<std::string> linkedObjects(std::string_view mapText) {
    std::vector<std::string> objects;
    bool inSection = false;
    forEachLine(mapText, [&](std::string_view line) {
        if (line.starts_with("Files Linked")) {
            inSection = true;
            return;
        }
        if (!inSection) return;
        if (line.starts_with("Libraries Linked") || line.starts_with("User Base Address")) {
            inSection = false;
            return;
        }
        // `main.rel   [  ]`, or a long name with its modules on the next line.
        if (line.empty() || line.front() == ' ' || line.front() == '\t' || line.find("ASxxxx Linker") != std::string_view::npos)
            return;
        // `main.rel   [  ]` is cut at its last ` [` and then loses the trailing blanks, which
        // leaves `main.rel`.
        if (line.back() == ']') {
            const auto bracket = line.rfind(" [");
            if (bracket != std::string_view::npos) line = line.substr(0, bracket);
        }
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        if (!line.empty() && objects.size() < maxObjects) objects.emplace_back(line);
    });
    return objects;
}

std::vector<ListingPlaces> listingPlaces(const std::string& symbolPath, std::span<const std::string> modules,
                                         std::span<const std::string> objects) {
    std::vector<ListingPlaces> places;
    std::error_code error;
    const fs::path symbolFile(symbolPath);
    fs::path folder = symbolFile.parent_path();
    if (folder.empty()) folder = ".";
    for (const std::string& module : modules) addPlace(places, module, (folder / (module + ".rst")).string());
    // If this fails, the climb through the parent folders is left out and a relative object gets
    // only the place beside the symbol file.
    const fs::path from = fs::absolute(folder, error);
    for (const std::string& object : objects) {
        const fs::path listing = fs::path(object).replace_extension(".rst");
        const std::string module = moduleOf(listing);
        if (listing.is_absolute()) {
            addPlace(places, module, listing.string());
            continue;
        }
        if (!error) {
            // With the map in /w/out and the object src/main.rel this gives /w/out/src/main.rst,
            // /w/src/main.rst and /src/main.rst, then stops, as the root is its own parent.
            fs::path up = from;
            for (int level = 0; level <= foldersUp; ++level) {
                addPlace(places, module, (up / listing).lexically_normal().string());
                if (up == up.parent_path()) break;
                up = up.parent_path();
            }
        }
        addPlace(places, module, (folder / listing.filename()).string());
    }
    // A program in assembly, or one of one file: the listing named as the symbol file.
    fs::path same = symbolFile;
    same.replace_extension(".rst");
    addPlace(places, moduleOf(same), same.string());
    return places;
}

void addFromListing(ProgramSymbols& symbols, const ProgramSymbols& listing, std::string_view module, bool addBits) {
    // Names the symbols have already, in the assembler's spelling with `_`. Inserting into the set
    // below also keeps a bit that the listing holds twice from being added twice.
    std::set<std::string, std::less<>> known;
    for (Variable& v : symbols.variables) {
        if (!v.assemblerName.empty()) known.insert(v.assemblerName);
        known.insert("_" + v.name);
        if (v.address || v.space != 'H' || v.scope == SymbolScope::Local) continue;
        // A file's static bit is in its own module's listing only.
        if (v.scope == SymbolScope::File && v.module != module) continue;
        for (const Variable& l : listing.variables)
            if (l.space == 'H' && l.address && l.assemblerName == "_" + v.name) v.address = l.address;
    }
    if (addBits) {
        for (const Variable& l : listing.variables)
            if (l.space == 'H' && l.address && known.insert(l.assemblerName).second) symbols.variables.push_back(l);
    }
    addCodeLabels(symbols, listing);
}

void addCodeLabels(ProgramSymbols& symbols, const ProgramSymbols& other) {
    std::set<uint16_t> named;
    // Taken before anything is added, so two labels of the other file at one unnamed address both
    // come in. The two arguments must be different objects, as the loop below appends to one while
    // it walks the other.
    for (const CodeLabel& label : symbols.labels) named.insert(label.address);
    for (const CodeLabel& label : other.labels)
        if (named.count(label.address) == 0) symbols.labels.push_back(label);
    finishSymbols(symbols);
}

}  // namespace tarno

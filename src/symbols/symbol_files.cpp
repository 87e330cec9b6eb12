#include "symbols/symbol_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <deque>
#include <set>
#include <utility>

#include "symbols/build_check.h"
#include "symbols/module_listings.h"
#include "symbols/symbol_parsers.h"

namespace tarno {

namespace {

std::string_view baseName(std::string_view path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The dot is looked for in the base name alone, so `out.d/prog` has no extension. A trailing dot,
// as in `prog.`, gives an empty one too.
std::string_view extensionOf(std::string_view path) {
    const std::string_view base = baseName(path);
    const auto dot = base.rfind('.');
    return dot == std::string_view::npos ? std::string_view{} : base.substr(dot + 1);
}

std::string stemOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.rfind('.');
    return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path : path.substr(0, dot);
}

// A regular file's device and inode, which tell one file under two names.
std::optional<std::pair<dev_t, ino_t>> regularFile(const std::string& path) {
    struct stat s {};
    if (::stat(path.c_str(), &s) != 0 || !S_ISREG(s.st_mode)) return std::nullopt;
    return std::pair(s.st_dev, s.st_ino);
}

bool exists(const std::string& path) { return regularFile(path).has_value(); }

class OpenFile {
public:
    explicit OpenFile(int fd) : fd_(fd) {}
    ~OpenFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// The whole of a regular file, or nothing and why, with the system's reason
// as the program loader gives it. Anything but a regular file (a FIFO, a
// device, a directory) is refused before it is opened, so that opening
// cannot wait for a writer; the name may change between the stat and the
// open, so the open never waits either.
std::optional<std::string> readRegular(const std::string& path, std::string& error) {
    constexpr const char* notRegular = "Unable to access (not a regular file)";
    const auto unable = [&] { error = std::string("Unable to access (") + std::strerror(errno) + ")"; };
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        unable();
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        error = notRegular;
        return std::nullopt;
    }
    const OpenFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.fd() < 0) {
        unable();
        return std::nullopt;
    }
    if (::fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode)) {
        error = notRegular;
        return std::nullopt;
    }
    std::string text;
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t n = ::read(file.fd(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            unable();
            return std::nullopt;
        }
        if (n == 0) break;
        if (text.size() + static_cast<std::size_t>(n) > maxSymbolFileBytes) {
            error = "larger than 32 MB";
            return std::nullopt;
        }
        text.append(buffer.data(), static_cast<std::size_t>(n));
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

// A module's listing read to be added.
struct ModuleListing {
    std::string fileName;
    std::string module;
    ProgramSymbols symbols;
};

// The listings of the modules, each the first of its places whose bytes are
// the code's (of two files of one name, the one of this build), and the
// warning line's rest for a module whose listing is there but of another
// build, left out.
std::deque<ModuleListing> readModuleListings(const std::string& path, const ProgramSymbols& symbols,
                                             std::span<const std::string> objects, LoadedCode code,
                                             std::string& leftOut) {
    std::deque<ModuleListing> listings;
    std::set<std::pair<dev_t, ino_t>> read;
    for (const ListingPlaces& place : listingPlaces(path, symbols.modules, objects)) {
        std::string mismatch;
        for (const std::string& candidate : place.paths) {
            const auto identity = regularFile(candidate);
            if (!identity) continue;
            if (read.count(*identity) != 0) break;  // the module's listing, already read
            std::string error;
            const auto text = readRegular(candidate, error);
            if (!text) continue;
            SymbolParse listing = parseRst(*text);
            if (!listing.symbols) continue;
            const std::string misfit =
                code.empty() ? std::string() : listingMisfit(baseName(candidate), parseListedBytes(*text), code);
            if (!misfit.empty()) {
                if (mismatch.empty()) mismatch = misfit + "; left out";
                continue;
            }
            read.insert(*identity);
            for (CodeLabel& label : listing.symbols->labels)
                if (label.scope == SymbolScope::File) label.module = place.module;
            listings.push_back({std::string(baseName(candidate)), place.module, std::move(*listing.symbols)});
            mismatch.clear();
            break;
        }
        if (leftOut.empty()) leftOut = mismatch;
    }
    return listings;
}

// What the other files of a .cdb's or a map's link add (see
// loadSymbolsBeside), and the warning when they show that the files cannot
// all be of the build whose code is loaded; empty when nothing tells so.
// Symbols of another build are kept as they are, alone: what the other
// files would add to them belongs to the code, not to them.
std::string addLinkCompanions(ProgramSymbols& symbols, const std::string& path, bool fromCdb, LoadedCode code) {
    const std::string mapPath = fromCdb ? stemOf(path) + ".map" : path;
    std::string ignored;
    const std::optional<std::string> mapText = exists(mapPath) ? readRegular(mapPath, ignored) : std::nullopt;
    const std::vector<std::string> objects = mapText ? linkedObjects(*mapText) : std::vector<std::string>{};
    std::string leftOut;
    const std::deque<ModuleListing> listings = readModuleListings(path, symbols, objects, code, leftOut);
    std::optional<ProgramSymbols> map;
    if (fromCdb && mapText) map = std::move(parseMap(*mapText).symbols);

    if (fromCdb) {
        std::vector<BuildWitness> witnesses;
        for (const ModuleListing& listing : listings) witnesses.push_back({listing.fileName, &listing.symbols});
        const std::string mapName(baseName(mapPath));
        if (map) witnesses.push_back({mapName, &*map});
        if (std::string why = cdbMisfit(baseName(path), symbols, witnesses, code); !why.empty())
            return std::string(otherBuildLead) + why;
    }
    for (const ModuleListing& listing : listings) addFromListing(symbols, listing.symbols, listing.module, !fromCdb);
    if (map) addCodeLabels(symbols, *map);
    return leftOut.empty() ? std::string() : std::string(otherBuildLead) + leftOut;
}

// What a .cdb cannot say and the linker's files beside it can: the frame
// pointers and the overlay segment, from the map, else the NoICE file.
void addLinkerFacts(ProgramSymbols& symbols, const std::string& stem) {
    for (const char* extension : {"map", "noi"}) {
        const std::string path = stem + extension;
        if (!exists(path)) continue;
        std::string error;
        const auto text = readRegular(path, error);
        if (!text) continue;
        SymbolParse linker = parseByExtension(extension, *text);
        if (!linker.symbols) continue;
        symbols.linker = linker.symbols->linker;
        return;
    }
}

// One symbol file, told by `shownName` where it cannot be read.
SymbolLoad loadNamed(const std::string& path, std::string_view shownName, LoadedCode code) {
    std::string error;
    const auto text = readRegular(path, error);
    if (!text) return {std::nullopt, std::string(shownName) + ": " + error + ", symbols not loaded", {}};
    const std::string_view extension = extensionOf(path);
    SymbolParse parse = parseByExtension(extension, *text);
    if (!parse.symbols) return {std::nullopt, std::string(baseName(path)) + ": " + parse.error + ", symbols not loaded", {}};
    SymbolLoad load{std::move(parse.symbols), {}, {}};
    ProgramSymbols& symbols = *load.symbols;
    symbols.source = path;
    if (extension == "rst") {
        // A listing alone is kept even when it is not the code's: it is all there is.
        const std::string misfit = code.empty() ? std::string() : listingMisfit(baseName(path), parseListedBytes(*text), code);
        if (!misfit.empty()) load.warning = std::string(otherBuildLead) + misfit;
    } else if (extension == "map") {
        load.warning = addLinkCompanions(symbols, path, false, code);
    } else if (extension != "lst" && extension != "noi" && extension != "sym") {
        load.warning = addLinkCompanions(symbols, path, true, code);
        addLinkerFacts(symbols, stemOf(path) + ".");
    }
    load.message = symbolSummary(path, symbols);
    return load;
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

SymbolLoad loadSymbolFile(const std::string& path, LoadedCode code) { return loadNamed(path, path, code); }

SymbolLoad loadSymbolsBeside(const std::string& programPath, LoadedCode code) {
    const std::string stem = stemOf(programPath);
    std::string firstFailure;
    std::string failedName;
    for (const char* extension : {"cdb", "rst", "noi", "map", "sym"}) {
        const std::string path = stem + "." + extension;
        if (!exists(path)) continue;
        SymbolLoad load = loadNamed(path, baseName(path), code);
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
    return {std::nullopt, firstFailure, {}};
}

}  // namespace tarno

#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "symbols/program_symbols.h"

// A program linked from several files has its symbols spread over more than
// one file: the .cdb (or the map) holds the program's, but sdld writes one
// listing per module (main.rst, util.rst) with the bit addresses the others
// leave out, and only the map names the library's code (__mulint, the
// startup's __sdcc_gsinit_startup). This finds those files and adds what
// they hold.
namespace tarno {

// The object files of a map's "Files Linked" section, as the linker was
// given them (`main.rel`, `build/util.rel`); the library members are not
// among them.
std::vector<std::string> linkedObjects(std::string_view mapText);

// The places one module's listing may be, nearest first.
struct ListingPlaces {
    std::string module;  // as a .cdb names it: the file's base name with `-` and blanks made `_`
    std::vector<std::string> paths;
};

// Where the listings of a program's modules may be. The folder of the
// symbol file holds `<module>.rst` for each module the .cdb names. An object
// the map names was given to the linker relative to where it ran, which is
// the map's folder or one above it (`sdcc -o out/prog.ihx src/main.rel`), so
// its listing is looked for from each of them upwards, then beside the map.
std::vector<ListingPlaces> listingPlaces(const std::string& symbolPath, std::span<const std::string> modules,
                                         std::span<const std::string> objects);

// What a module's listing adds to symbols read from a .cdb or a map: the
// addresses of bit variables (those the .cdb declares, of the module's
// statics or the globals; with `addBits` the listing's other bits too, for a
// map, which declares none), and its code labels where no name stands yet.
void addFromListing(ProgramSymbols& symbols, const ProgramSymbols& listing, std::string_view module, bool addBits);

// The code labels of another file (the map) where no name stands yet.
void addCodeLabels(ProgramSymbols& symbols, const ProgramSymbols& other);

}  // namespace tarno

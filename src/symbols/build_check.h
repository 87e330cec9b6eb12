#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "symbols/program_symbols.h"
#include "symbols/symbol_parsers.h"

// Whether symbol files were written by the build whose code is loaded. A
// .cdb left from an earlier build (linked again without --debug, or another
// program's) would name the wrong functions and never meet a breakpoint by
// name, so it is told. Only what the files and the code show counts: file
// times do not, as `packihx prog.ihx >prog.hex` or a checkout makes the HEX
// file the newer one of a good pair.
namespace tarno {

// How a warning of this kind begins.
inline constexpr std::string_view otherBuildLead = "Symbols of another build? ";

// The first address where the code differs from the bytes a listing shows.
std::optional<uint16_t> firstDifference(std::span<const ListedBytes> listed, std::span<const uint8_t> code);

// The rest of a warning line when a listing's bytes are not the code's
// ("util.rst shows other code at 012D"), or empty.
std::string listingMisfit(std::string_view listingName, std::span<const ListedBytes> listed, std::span<const uint8_t> code);

// A file of the build whose code is loaded, as far as can be told (a
// listing whose bytes are the code's, the map beside the .cdb), and what it
// says.
struct BuildWitness {
    std::string_view fileName;
    const ProgramSymbols* symbols = nullptr;
};

// Why a .cdb cannot be of the build whose code is loaded, as the rest of a
// warning line, or empty: a function that a file of that build names, but
// never at the .cdb's address; or the ends the .cdb gives the functions
// (each the address of the final RET or RETI) that mostly hold neither. The
// witnesses' labels also tell a function that falls through into the next
// (__naked), whose end is no RET.
std::string cdbMisfit(std::string_view cdbName, const ProgramSymbols& symbols, std::span<const BuildWitness> witnesses,
                      std::span<const uint8_t> code);

}  // namespace tarno

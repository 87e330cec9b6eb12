#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "cpu/state.h"

namespace tarno {

enum class LoadOutcome { Loaded, UnableToAccess, InvalidRecordFormat, BadChecksum };

struct LoadResult {
    LoadOutcome outcome;
    uint64_t count = 0;    // bytes stored by data records
    uint64_t leftOut = 0;  // data bytes whose address lies above FFFF, not stored
    std::string reason;    // why the file could not be read, with UnableToAccess
};

// Receives the report of a load piece by piece: first "\n<name>: ", then the
// outcome text ("12 bytes loaded", "Bad checksum", ...).
using LoadReport = std::function<void(std::string_view)>;

// Reads Intel HEX and Motorola S1/S9 records from the named file into the
// block and sets the PC to the address of the first data record. Memory that
// no record covers keeps its contents; bytes stored before a failing record
// stay. Only regular files are read, and opening one never waits. The caller
// brings the PC into view afterwards.
LoadResult loadProgramFile(const std::string& fileName, MemoryBlock& memory, uint16_t& pc,
                           const LoadReport& report);

// The same from a text already in memory, as if it had been read from a file
// of that name.
LoadResult loadProgramText(std::string_view fileName, std::string_view contents,
                           MemoryBlock& memory, uint16_t& pc, const LoadReport& report);

// The outcome as the loader reports it.
std::string loadOutcomeText(const LoadResult& result);

}  // namespace tarno

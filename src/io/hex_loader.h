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
    uint64_t line = 0;     // the line (from 1) of the record that ended a failed load
    std::string reason;    // why the file could not be read, with UnableToAccess
};

// Receives the report of a load piece by piece: first "\n<name>: ", then the
// outcome text ("12 bytes loaded", "Bad checksum (line 3)", ...).
using LoadReport = std::function<void(std::string_view)>;

// Told after each piece of the file is read: the bytes read so far and the
// file's size when it was opened.
using LoadProgress = std::function<void(uint64_t read, uint64_t size)>;

struct LoadListener {
    LoadReport report;
    std::string_view shownName;  // the name the report gives; the file's own name when empty
    LoadProgress progress;       // may be empty
};

// Reads Intel HEX and Motorola S1/S9 records from the named file into the
// block and sets the PC to the address of the first data record. Memory that
// no record covers keeps its contents. The block and the PC change only when
// the whole file loads: after a failure they are as they were. Only regular
// files are read, and opening one never waits. The caller brings the PC into
// view afterwards.
LoadResult loadProgramFile(const std::string& fileName, MemoryBlock& memory, uint16_t& pc,
                           const LoadListener& listener);
LoadResult loadProgramFile(const std::string& fileName, MemoryBlock& memory, uint16_t& pc,
                           const LoadReport& report);

// The same from a text already in memory, as if it had been read from a file
// of that name.
LoadResult loadProgramText(std::string_view fileName, std::string_view contents,
                           MemoryBlock& memory, uint16_t& pc, const LoadReport& report);

// The outcome as the loader reports it, with the line of a bad record.
std::string loadOutcomeText(const LoadResult& result);

}  // namespace tarno

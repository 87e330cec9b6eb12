#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "batch/batch_options.h"
#include "cpu/run_stops.h"
#include "cpu/state.h"
#include "cpu/stop_conditions.h"

namespace tarno {

// Why a batch run stopped, under the name scripts match on (never UserStop,
// which batch mode names by its cause).
std::string_view batchStopName(RunStop stop);

// The watchpoint that stopped the run and the access that met it.
struct WatchStop {
    Watchpoint watchpoint;
    MemoryAccess access;
};

struct BatchOutcome {
    RunStop stop;
    uint64_t executed;
    double hostSeconds;  // time spent executing, loading not counted
    std::optional<WatchStop> watch = std::nullopt;  // after a watchpoint stop
};

// "Stopped at 00FF after 12 instructions (self-loop)", a line of registers
// after a watchpoint stop the line of watchHitText ("Watchpoint
// internal:30:w==05: 0123 wrote 05 (was 3F)"), and the dumps asked for (each once): a line that names it as asked, then
// its bytes in lines of 16, each after the address of its first byte.
std::string stopReportText(const Machine& m, const BatchOutcome& outcome, std::span<const DumpRequest> dumps);

// The JSON report is one object on one line, written in two pieces so that
// the serial output can stream between them as hexadecimal digits: the head
// opens the "serial" field, the rest closes it and carries everything else,
// with a line feed after the object.
inline constexpr std::string_view jsonReportHead = "{\"serial\":\"";
std::string jsonReportRest(const Machine& m, const BatchOutcome& outcome, std::span<const DumpRequest> dumps);

}  // namespace tarno

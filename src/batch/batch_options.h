#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_exit_on.h"
#include "cpu/memory_space.h"
#include "cpu/stop_conditions.h"
#include "cpu/timed_state.h"
#include "shell/com_options.h"
#include "shell/options.h"
#include "shell/serial_links.h"

namespace tarno {

// A dump reads the memories as the editors do.
using DumpSpace = MemorySpace;

// One --dump SPACE:ADDR:LEN, within its space; the key is the argument exactly as typed.
struct DumpRequest {
    std::string key;
    DumpSpace space;
    uint16_t address;
    uint32_t length;  // the dump ends within its space
};

struct BatchOptions {
    std::string fileName;
    bool overlapped = false;
    uint64_t maxInstructions = 0;  // 0: no limit
    std::vector<uint16_t> breakpoints;
    // Every --break and --watch as typed, for the names and C lines that the
    // program's symbols resolve once it is loaded (and a name before a
    // number: `add`). Until then breakpoints and stopConditions hold what
    // reads without symbols.
    std::vector<std::string> breakTexts;
    std::vector<std::string> watchTexts;
    std::string symbolsFile;  // --symbols FILE; empty: the files beside the program
    // --watch, and the --break addresses given with a condition or a count
    // (their addresses are in breakpoints too): a run with any of them is
    // watched (watched_run.h) rather than taken at full speed.
    StopConditions stopConditions;
    std::vector<DumpRequest> dumps;
    bool json = false;
    // A line per executed instruction on standard error as it runs, or only
    // the last traceLast lines, at the stop.
    bool trace = false;
    std::size_t traceLast = 0;
    // The devices of COM1 and COM2 and the hardware link's switches. The
    // serial port's own port (COM1, COM2 with /Swapcom) named with --com1 or
    // --com2 puts the serial port on that device instead of standard input
    // and output.
    ComDevicePaths com;
    LinkSwitches link;
    // The serial port's rate on its device (--baud N), one of the rates F3 offers.
    uint32_t serialBaud = defaultSerialBaud;
    // A wall-clock limit on the run (--timeout SECONDS); 0: none.
    uint32_t timeoutMilliseconds = 0;
    // The address whose write ends the run with the byte written as the exit status.
    std::optional<ExitOnAddress> exitOn;
    // Files in place of standard input and output (--stdin, --stdout); empty: none.
    std::string inputFile;
    std::string outputFile;
    // Timed mode (--timed, /Timed): machine cycles, timers and interrupts at
    // the clock of --xtal; --pins drives input pins from a file.
    bool timed = false;
    uint32_t xtalHz = defaultXtalHz;
    std::string pinsFile;
    // Keep the screen program's record for stepping back during the run
    // (--history): batch mode cannot step back; it shows what the record costs.
    bool history = false;
};

struct BatchParse {
    std::optional<BatchOptions> options;
    std::string error;  // why the arguments cannot be used, when options is empty
};

// The longest --timeout, a little over eleven days: far past any CI job's limit.
inline constexpr uint32_t maxTimeoutSeconds = 1'000'000;

// The most lines --trace-last keeps.
inline constexpr std::size_t maxTraceLast = 1'000'000;

// The arguments after the program name; "--batch" itself may stand anywhere
// among them.
BatchParse parseBatchOptions(std::span<const std::string_view> args);

inline constexpr std::string_view batchUsage =
    "usage: tarno --batch FILE [--max N] [--break ADDR[:CONDITION][#N]]...\n"
    "       [--watch SPACE:ADDR[:r|w][TEST]]...\n"
    "       [--dump SPACE:ADDR:LEN]... [--json] [/Overlay] [--history]\n"
    "       [--trace | --trace-last N] [--symbols FILE] [--timeout SECONDS]\n"
    "       [--exit-on data:ADDR | sfr:ADDR] [--stdin FILE] [--stdout FILE]\n"
    "       [--timed [--xtal HZ] [--pins FILE]]\n"
    "       [--com1 PATH] [--com2 PATH] [--baud N] [/Hardware[:baud] /Reset /Swapcom]\n"
    "       SPACE is internal, data or program (a --watch also sfr or bit); ADDR and\n"
    "       LEN are hexadecimal, N decimal; CONDITION is REGISTER TEST or [xx] TEST,\n"
    "       TEST one of ==, !=, <, <=, >, >=, & and a hexadecimal byte (A==00, R7>10,\n"
    "       [30]==FF, &80)\n"
    "       ADDR may also be a name or a C line of the symbols (main, demo.c:27)\n"
    "       --watch NAME[:r|w][TEST] watches a variable in its own space and size\n";

}  // namespace tarno

#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "cpu/cycle.h"
#include "cpu/state.h"
#include "shell/batch_options.h"

namespace tarno {

struct BatchOutcome {
    RunResult run;
    double hostSeconds;  // time spent executing, loading not counted
};

// The names scripts match on: "undefined-opcode", "count", "breakpoint", "self-loop".
std::string_view stopReasonName(RunStop stop);

// "Stopped at 00FF after 12 instructions (self-loop)" and a line of registers.
std::string stopReportText(const Machine& m, const BatchOutcome& outcome);

// The direct addresses 80-FF as a direct read would give them, but without
// the serial port's side effects: SCON and SBUF as stored.
std::array<uint8_t, 128> sfrSnapshot(const Machine& m);

// The bytes of one dump, wrapping at the end of its space.
std::string dumpHex(const Machine& m, const DumpRequest& dump);

// One JSON object, on one line, with a line feed after it.
std::string jsonReport(const Machine& m, const BatchOutcome& outcome,
                       std::span<const uint8_t> serial, std::span<const DumpRequest> dumps);

}  // namespace tarno

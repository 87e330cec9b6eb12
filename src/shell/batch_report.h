#pragma once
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

// "Stopped at 00FF after 12 instructions (self-loop)" and a line of registers.
std::string stopReportText(const Machine& m, const BatchOutcome& outcome);

// One JSON object, on one line, with a line feed after it.
std::string jsonReport(const Machine& m, const BatchOutcome& outcome,
                       std::span<const uint8_t> serial, std::span<const DumpRequest> dumps);

}  // namespace tarno

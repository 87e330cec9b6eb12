#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarno::conformance {

// The machine state that both simulators report after a program stopped.
struct Snapshot {
    std::string stop;            // batch-mode stop name; "breakpoint"/"count" for s51
    uint64_t instructions = 0;   // instructions carried out, the stopping one not included
    uint16_t pc = 0;
    uint8_t a = 0, b = 0, psw = 0, sp = 0;
    uint16_t dptr = 0;
    std::array<uint8_t, 256> iram{};
    std::vector<uint8_t> xram;   // the compared external-data window
    std::string serial;          // bytes written to SBUF (TARNO only)
    // Timed runs only: machine cycles (s51: its clocks / 12) and SFRs 80-FF.
    std::optional<uint64_t> cycles;
    std::optional<std::array<uint8_t, 128>> sfr;
};

// A region of external data memory that a program's results live in.
struct XramWindow {
    uint16_t start = 0;
    uint32_t length = 0;
};

// Lists every field in which the two differ, one line each, empty when equal.
std::vector<std::string> compareSnapshots(const Snapshot& tarno, const Snapshot& s51, const XramWindow& window);

}  // namespace tarno::conformance

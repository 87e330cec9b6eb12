#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "cpu/peripherals.h"
#include "cpu/state.h"

namespace tarno {

// Where a test program writes its verdict: an external data address (MOVX)
// or a peripheral SFR. The byte written ends the run and is its exit status.
enum class ExitOnSpace : uint8_t { Data, Sfr };

struct ExitOnAddress {
    ExitOnSpace space;
    uint16_t address;
    bool operator==(const ExitOnAddress&) const = default;
};

struct ExitOnParse {
    std::optional<ExitOnAddress> address;
    std::string error;  // why the text names no such address, when address is empty
};

// "data:ADDR" (0000-FFFF) or "sfr:ADDR" (80-FF, a peripheral SFR), ADDR in
// hexadecimal as --dump takes it.
ExitOnParse parseExitOn(std::string_view text);

// ACC, B, PSW, SP, DPL, DPH, SCON and SBUF live in the core itself; every other
// SFR address is a peripheral's, whose writes leave the core (see writeSfr).
bool isPeripheralSfr(uint8_t address);

// The external data address an instruction with these bytes wrote, with the
// machine as the instruction left it: MOVX [DPTR],A and MOVX [Ri],A change
// neither DPTR, R0, R1 nor P2. Nothing for any other instruction.
std::optional<uint16_t> movxWriteAddress(Machine& m, const std::array<uint8_t, 3>& bytes);

// Stands between the core and the hardware link for the length of a run with
// an SFR to watch: the core then sends every peripheral SFR access here, and
// the watched one's writes are told. Without a link behind it a read gives the
// local copy, as the core gives it without emulation.
class ExitOnSfrWatch : public HardwareLinkAccess {
public:
    ExitOnSfrWatch(Machine& m, uint8_t address, std::function<void(uint8_t)> written);
    ~ExitOnSfrWatch() override;
    ExitOnSfrWatch(const ExitOnSfrWatch&) = delete;
    ExitOnSfrWatch& operator=(const ExitOnSfrWatch&) = delete;

    uint8_t linkReadSfr(uint8_t address) override;
    void linkWriteSfr(uint8_t address, uint8_t value) override;

private:
    Machine& m_;
    uint8_t address_;
    std::function<void(uint8_t)> written_;
    HardwareLinkAccess* behind_;
    bool emulationBefore_;
};

}  // namespace tarno

/*
 * Reads the address given to --exit-on and detects the program's writes to it. A data address is
 * matched after the fact, from the bytes of the executed instruction, while an SFR needs
 * ExitOnSfrWatch in the machine's link pointer, passing accesses on to the link it displaced. The
 * watch holds references into the machine, so the machine must outlive it.
 */
#include "batch/batch_exit_on.h"

#include <utility>

#include "cpu/addressing.h"
#include "cpu/sfr_addresses.h"
#include "cpu/hex_number.h"

namespace tarno {

bool isPeripheralSfr(uint8_t address) {
    switch (address) {
    case sfr::ACC: case sfr::B: case sfr::PSW: case sfr::SP:
    case sfr::DPL: case sfr::DPH: case sfr::SCON: case sfr::SBUF:
        return false;
    default: return address >= 0x80;
    }
}

ExitOnParse parseExitOn(std::string_view text) {
    std::string quoted(1, '"');
    quoted.append(text).push_back('"');
    const ExitOnParse malformed{std::nullopt, "--exit-on needs data:ADDR (0000-FFFF) or sfr:ADDR (80-FF) in "
                                              "hexadecimal, not " + quoted};
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return malformed;
    const std::string_view space = text.substr(0, colon);
    const std::string_view digits = text.substr(colon + 1);
    if (space == "data") {
        const auto address = parseHexNumber(digits, 0xFFFF);
        if (!address) return malformed;
        return {ExitOnAddress{ExitOnSpace::Data, static_cast<uint16_t>(*address)}, {}};
    }
    if (space == "sfr") {
        const auto address = parseHexNumber(digits, 0xFF);
        // sfr:7F is refused here as malformed, while sfr:E0, the accumulator, passes this test and
        // gets the more specific message below.
        if (!address || *address < 0x80) return malformed;
        if (!isPeripheralSfr(static_cast<uint8_t>(*address)))
            return {std::nullopt, "--exit-on " + quoted +
                                      ": ACC, B, PSW, SP, DPL, DPH, SCON and SBUF are the processor's own; "
                                      "name a peripheral SFR or a data address"};
        return {ExitOnAddress{ExitOnSpace::Sfr, static_cast<uint16_t>(*address)}, {}};
    }
    return malformed;
}

std::optional<uint16_t> movxWriteAddress(Machine& m, const std::array<uint8_t, 3>& bytes) {
    switch (bytes[0]) {
    case 0xF0: return m.cpu.dptr;
    case 0xF2: case 0xF3: return externalAddress(m, bytes[0]);
    default: return std::nullopt;
    }
}

ExitOnSfrWatch::ExitOnSfrWatch(Machine& m, uint8_t address, std::function<void(uint8_t)> written)
    : m_(m), address_(address), written_(std::move(written)), behind_(m.link), emulationBefore_(m.hardwareEmulation) {
    // The displaced link and emulation flag were saved in the initializer list, before these two
    // lines overwrite them; the destructor puts both back.
    m_.link = this;
    m_.hardwareEmulation = true;
}

ExitOnSfrWatch::~ExitOnSfrWatch() {
    // A link that failed during the run has taken itself out already.
    if (m_.link == this) {
        m_.link = behind_;
        m_.hardwareEmulation = emulationBefore_;
    }
}

uint8_t ExitOnSfrWatch::linkReadSfr(uint8_t address) {
    return behind_ != nullptr ? behind_->linkReadSfr(address) : m_.sfr.at(address);
}

void ExitOnSfrWatch::linkWriteSfr(uint8_t address, uint8_t value) {
    // The link behind gets the byte first, so the device has seen the write by the time the
    // callback hears of it.
    if (behind_ != nullptr) behind_->linkWriteSfr(address, value);
    if (address == address_) written_(value);
}

}  // namespace tarno

#include "cpu/timing.h"

#include "cpu/timed_engine.h"

namespace tarno {
namespace {

constexpr bool isPort(uint8_t address) { return (address & 0x0F) == 0 && address >= 0x80 && address <= 0xB0; }
constexpr unsigned portIndex(uint8_t address) { return (address - 0x80) >> 4; }

// The SFR byte an operand addresses, or 0 for internal RAM.
uint8_t operandAddress(const DirectOperand& operand, uint8_t value) {
    if (operand.bit) return value >= 0x80 ? static_cast<uint8_t>(value & 0xF8) : 0;
    return value >= 0x80 ? value : 0;
}

void afterTouching(Machine& m, const Touch& touch) {
    for (std::size_t k = 0; k < 2; ++k) {
        if (touch.address[k] != 0 && touch.restoreLatch[k]) m.sfr.at(touch.address[k]) = touch.latch[k];
    }
    for (std::size_t k = 0; k < 2; ++k) {
        if (touch.address[k] != 0 && touch.written[k]) timedRegisterWritten(m, touch.address[k], touch.before[k]);
    }
}

// RETI, and a write of IE or IP, hold the next interrupt off for one more instruction.
bool holdsInterruptsOff(uint8_t opcode, const Touch* touch) {
    if (opcode == 0x32) return true;
    if (touch == nullptr) return false;
    for (std::size_t k = 0; k < 2; ++k)
        if (touch->written[k] && (touch->address[k] == sfr::IE || touch->address[k] == sfr::IP)) return true;
    return false;
}

}  // namespace

bool findTouch(const MemoryBlock& program, uint16_t start, uint8_t opcode, Touch& touch) {
    bool any = false;
    for (std::size_t k = 0; k < 2; ++k) {
        const DirectOperand& operand = directOperands(opcode).operands[k];
        if (operand.offset == 0) break;
        const uint8_t value = program[static_cast<uint16_t>(start + operand.offset)];
        const uint8_t address = operandAddress(operand, value);
        if (address == 0 || !timedAddresses[address]) continue;
        touch.address[k] = address;
        touch.written[k] = operand.written;
        any = true;
    }
    return any;
}

// Timers up to the instruction's end if it writes one of them (the write
// takes effect in its last cycle), else to its start; a port read that is
// not a read-modify-write sees the pins.
void beforeTouching(Machine& m, uint8_t opcode, Touch& touch) {
    bool writes = false;
    for (std::size_t k = 0; k < 2; ++k) writes = writes || (touch.address[k] != 0 && touch.written[k]);
    syncTimers(m, m.timed.cycles + (writes ? opcodeFacts(opcode).cycles : 0));
    for (std::size_t k = 0; k < 2; ++k) {
        const uint8_t address = touch.address[k];
        if (address == 0) continue;
        touch.before[k] = m.sfr.at(address);
        // XCH and MOV dir,dir read the pins and write the latch; the other
        // writers are read-modify-writes, which read the latch.
        const bool readsPins = !touch.written[k] || opcode == 0xC5;
        if (isPort(address) && readsPins && (opcode != 0x85 || k == 0)) {
            uint8_t& cell = m.sfr.at(address);
            touch.latch[k] = cell;
            touch.restoreLatch[k] = !touch.written[k] && !(opcode == 0x85 && touch.address[1] == address);
            cell = static_cast<uint8_t>(cell & m.timed.pinDrive[portIndex(address)]);
        }
    }
}

// After the events due: vectoring if a request is taken, then the events
// its two cycles bring.
void afterTimedInstruction(Machine& m, uint8_t opcode, const Touch* touch) {
    if (touch != nullptr) afterTouching(m, *touch);
    if (opcode == 0x32) endInterrupt(m);
    settleTimed(m);
    if (pollInterrupts(m, holdsInterruptsOff(opcode, touch))) settleTimed(m);
}

void Timed::settleAfterPoll(Machine& m) { settleTimed(m); }

}  // namespace tarno

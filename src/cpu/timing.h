#pragma once
#include <array>
#include <cstdint>

#include "cpu/opcode_table.h"
#include "cpu/run_checks.h"
#include "cpu/running_core.h"
#include "cpu/sfr_addresses.h"
#include "cpu/state.h"

// How an instruction is timed: what timed mode does before and after each
// instruction and between two of them, written once and used by every run
// and step, threaded or one at a time (instruction_frame.h). Untimed does
// nothing there but serve the key request.
//
// Timed: between events only each instruction's machine cycles are counted;
// the timers are worked out when they are looked at. An instruction that
// addresses a timed SFR directly (the timers, TCON, TMOD, T2CON, RCAP2,
// SCON, SBUF, IE, IP, PCON, the ports) is the slow kind: the timers are
// brought up to date around it, port reads see the pins, and its writes are
// acted on. Events (an enabled overflow, TI, a received byte, a pin change,
// a request to poll) come from TimedState::nextEvent, worked out anew at
// every event and after every slow instruction.

namespace tarno {

// The timed SFRs an instruction addresses, found before it runs.
struct Touch {
    std::array<uint8_t, 2> address{};  // 0: not a timed SFR
    std::array<bool, 2> written{};
    std::array<uint8_t, 2> before{};
    std::array<bool, 2> restoreLatch{};
    std::array<uint8_t, 2> latch{};
};

// The SFRs whose reads or writes timed mode must see.
inline constexpr std::array<bool, 256> timedAddresses = [] {
    std::array<bool, 256> table{};
    for (uint8_t a : {sfr::P0, sfr::PCON, sfr::TCON, sfr::TMOD, sfr::TL0, sfr::TL1, sfr::TH0, sfr::TH1, sfr::P1,
                      sfr::SCON, sfr::SBUF, sfr::P2, sfr::IE, sfr::P3, sfr::IP, sfr::T2CON, sfr::RCAP2L,
                      sfr::RCAP2H, sfr::TL2, sfr::TH2})
        table[a] = true;
    return table;
}();

// The quick test made before every instruction with a direct operand
// (the only way to a timed SFR): whether any of them is one. pc stands
// past the opcode.
[[gnu::always_inline]] inline bool touchesTimedSfr(const RunningCore& core, uint8_t opcode) {
    const uint16_t start = static_cast<uint16_t>(core.cpu.pc.address() - 1);
    bool any = false;
    for (const DirectOperand& operand : directOperands(opcode).operands) {
        if (operand.offset == 0) break;
        const uint8_t value = (*core.program)[static_cast<uint16_t>(start + operand.offset)];
        // A bit below 80 is in internal RAM, whose bytes are never timed SFRs.
        any = any || timedAddresses[operand.bit ? (value & 0xF8) : value];
    }
    return any;
}
// The timed SFRs the instruction that begins at start addresses; false when
// none. Given the program rather than the core, whose address must not
// escape the threaded loop.
bool findTouch(const MemoryBlock& program, uint16_t start, uint8_t opcode, Touch& touch);
// Before the instruction: the timers brought up to it, and a port read
// made to see the pins.
void beforeTouching(Machine& m, uint8_t opcode, Touch& touch);
// After the instruction, the machine up to date: its writes acted on, RETI's
// end of the interrupt in progress, the events due and the interrupt taken.
void afterTimedInstruction(Machine& m, uint8_t opcode, const Touch* touch);

struct Untimed {
    static constexpr bool timed = false;
    struct Counters {
        [[gnu::always_inline]] void load(const Machine&) {}
        [[gnu::always_inline]] void save(Machine&) const {}
    };
    [[gnu::always_inline]] static void before(RunningCore&, Counters&, Touch&, uint8_t) {}
    [[gnu::always_inline]] static bool after(Counters&, uint8_t) { return false; }
    static void work(RunningCore&, Counters&, const Touch&, uint8_t) {}
    [[gnu::always_inline]] static bool serve(RunningCore& core, Counters&) { return keyServiceGoesOn(core); }
};

struct Timed {
    static constexpr bool timed = true;
    // Kept in host registers by the threaded loop; the machine's copies
    // (m.timed) are brought up to date around every call out of it.
    struct Counters {
        uint64_t cycles = 0;
        uint64_t nextEvent = 0;
        bool touches = false;
        [[gnu::always_inline]] void load(const Machine& m) {
            cycles = m.timed.cycles;
            nextEvent = m.timed.nextEvent;
        }
        [[gnu::always_inline]] void save(Machine& m) const { m.timed.cycles = cycles; }
    };
    [[gnu::always_inline]] static void before(RunningCore& core, Counters& counters, Touch& touch, uint8_t opcode) {
        counters.touches = false;
        if (!hasDirectOperand(opcode)) return;
        if (!touchesTimedSfr(core, opcode)) [[likely]] return;
        touch = Touch{};
        counters.touches =
            findTouch(*core.program, static_cast<uint16_t>(core.cpu.pc.address() - 1), opcode, touch);
        counters.save(core.machine);
        beforeTouching(core.machine, opcode, touch);
    }
    // The cycles counted; whether the work after the instruction is due.
    [[gnu::always_inline]] static bool after(Counters& counters, uint8_t opcode) {
        counters.cycles += opcodeFacts(opcode).cycles;
        return counters.touches || opcode == 0x32 || counters.cycles >= counters.nextEvent;
    }
    // Inline, so that the core's address never escapes; the work itself is out of line.
    [[gnu::always_inline]] static void work(RunningCore& core, Counters& counters, const Touch& touch,
                                            uint8_t opcode) {
        Machine& m = core.machine;
        counters.save(m);
        core.store();
        afterTimedInstruction(m, opcode, counters.touches ? &touch : nullptr);
        counters.touches = false;
        core.reload();
        counters.load(m);
    }
    // The key request, and then what the poll may have brought: a key handed to the receiver.
    [[gnu::always_inline]] static bool serve(RunningCore& core, Counters& counters) {
        if (!core.machine.keyRequest.load(std::memory_order_relaxed)) [[likely]] return true;
        counters.save(core.machine);
        if (!keyServiceGoesOn(core)) return false;
        core.store();
        settleAfterPoll(core.machine);
        counters.load(core.machine);
        return true;
    }

private:
    static void settleAfterPoll(Machine& m);
};

}  // namespace tarno

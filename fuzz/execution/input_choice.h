#pragma once
// What an input of the execution fuzz target asks for. The input is the
// program from address 0000 (the rest is 00); its first 32 bytes also give
// the starting registers and what the runs are asked to do:
//
//   0-6    A, B, PSW, SP, DPH, DPL and P2
//   7      bit 0 overlapped code and data, 1 breakpoints, 2 the stop at a jump
//          to itself, 3 a serial line, 4-7 the count
//   8-16   the breakpoints (8: how many, bits 0-1; then two bytes each)
//   16     the transmitted byte after which the serial device fails (0: never)
//   17     bit 0 timed mode, bit 1 changes driven onto the pins (bytes 18-25)
//   26     the paths left out (a bit each, Path); 0 runs every one
//   27     the history's snapshot interval
//   28     how far back the history goes, and which of the addresses run
//          through are taken for breakpoints of the watched runs and the search
//   29     the watchpoint that never meets (space, access, test) and the kind
//          of breakpoint condition that never stops
//   30     the watchpoint that may meet (space, access, test)
//   31     the two watchpoints' address
//
// The seeds (fuzz/make_seeds.py) begin with LJMP 0020, so that their code
// proper begins after these bytes.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "cpu/cycle.h"
#include "cpu/memory_access.h"
#include "cpu/state.h"
#include "cpu/stop_conditions.h"
#include "cpu/timed_state.h"

namespace tarno::fuzz {

using Input = std::span<const uint8_t>;

inline uint8_t inputByte(Input input, std::size_t index) { return index < input.size() ? input[index] : 0x00; }

// The paths besides the full-speed run and runStepped, which every input takes.
enum class Path : uint8_t {
    WatchedNeverMeeting = 0x01,   // runWatched, its watchpoints and conditions never met
    HistoryPieces = 0x02,         // RunHistory::run, the full-speed loop in pieces
    HistoryWatchedPieces = 0x04,  // RunHistory::run, the watched run in pieces, never met
    WatchpointMeets = 0x08,       // the watched runs with a watchpoint that may meet
    HistoryRecord = 0x10,         // the history recorded, gone back in, run again, searched
};

struct RunChoice {
    bool overlapped = false;
    bool serial = false;
    bool stopOnSelfLoop = false;
    uint64_t maxInstructions = 0;  // the full-speed run's
    // Every other path's: the one count that takes the full-speed loop's fast
    // handlers is no better for them than the short one, and costs them more.
    uint64_t pathCount = 0;
    std::vector<uint16_t> breakpoints;
    std::size_t failAfterSent = 0;  // 0: the device never fails
    bool timed = false;
    std::vector<PinChange> pins;
    uint8_t pathsLeftOut = 0;
    uint64_t snapshotInterval = 1;
    uint8_t backTo = 0;  // the count gone back to, in 256ths of the run
    uint8_t traced = 0;  // which addresses of the trace become breakpoints
    Watchpoint neverMeeting;
    bool neverStopsByCount = false;  // the never-stopping condition: a hit count out of reach, not a test never true
    Watchpoint mayMeet;

    RunLimits limits(std::span<const uint16_t> at, uint64_t count) const {
        return RunLimits{count, at, stopOnSelfLoop};
    }
    bool asks(Path path) const { return (pathsLeftOut & static_cast<uint8_t>(path)) == 0; }
};

// Without breakpoints and with a count beyond the longest straight run (10000
// hex instructions) the loop runs its fast handlers, its pairs and its
// dispatch table by code address until the count is that near; a short count
// or a breakpoint keeps it on the careful handlers. A run that ends by itself
// is fast all through.
inline uint64_t countFor(uint8_t choice) {
    if (choice == 0) return 20000;
    return 0x10000 + uint64_t{choice} * 0x1000;
}

inline AccessSpace watchSpaceFor(uint8_t choice) {
    constexpr std::array<AccessSpace, 5> spaces{AccessSpace::Internal, AccessSpace::Sfr, AccessSpace::Bit,
                                                AccessSpace::Data, AccessSpace::Program};
    return spaces[(choice & 0x07) % spaces.size()];
}

inline WatchAccess watchAccessFor(uint8_t choice) {
    constexpr std::array<WatchAccess, 4> accesses{WatchAccess::ReadOrWrite, WatchAccess::Read, WatchAccess::Write,
                                                  WatchAccess::ReadOrWrite};
    return accesses[(choice >> 3) & 0x03];
}

// Data and program addresses near the DPTR the program starts with, where its MOVX and MOVC go.
inline uint16_t watchAddressFor(AccessSpace space, uint8_t at, uint16_t dptr) {
    switch (space) {
    case AccessSpace::Sfr: return static_cast<uint16_t>(0x80 | at);
    case AccessSpace::Data:
    case AccessSpace::Program: return static_cast<uint16_t>(dptr + static_cast<int8_t>(at));
    default: return at;
    }
}

// Tests that no byte, and no bit, passes.
inline ValueCondition neverTrue(uint8_t choice) {
    constexpr std::array<ValueCondition, 4> tests{{{ValueTest::Less, 0x00},
                                                   {ValueTest::Greater, 0xFF},
                                                   {ValueTest::AnyBitOf, 0x00},
                                                   {ValueTest::Less, 0x00}}};
    return tests[choice & 0x03];
}

inline ValueCondition mayBeTrue(uint8_t choice, uint8_t operand) {
    switch (choice & 0x07) {
    case 4: return {ValueTest::Equal, operand};
    case 5: return {ValueTest::NotEqual, operand};
    case 6: return {ValueTest::AnyBitOf, operand};
    case 7: return {ValueTest::GreaterOrEqual, operand};
    default: return {};
    }
}

inline RunChoice choiceFor(Input input) {
    RunChoice choice;
    const uint8_t switches = inputByte(input, 7);
    choice.overlapped = (switches & 0x01) != 0;
    choice.serial = (switches & 0x08) != 0;
    choice.stopOnSelfLoop = (switches & 0x04) != 0;
    choice.maxInstructions = countFor(switches >> 4);
    choice.pathCount = std::min(choice.maxInstructions, countFor(0));
    choice.failAfterSent = inputByte(input, 16);
    if ((switches & 0x02) != 0) {
        // Breakpoints in the code the input gives, where runs pass.
        const std::size_t span = input.empty() ? 1 : input.size();
        for (std::size_t k = 0, n = 1 + (inputByte(input, 8) & 0x03); k < n; ++k) {
            const auto address = static_cast<uint16_t>(inputByte(input, 9 + 2 * k) << 8 | inputByte(input, 10 + 2 * k));
            choice.breakpoints.push_back(static_cast<uint16_t>(address % span));
        }
    }
    const uint8_t timing = inputByte(input, 17);
    choice.timed = (timing & 0x01) != 0;
    if (choice.timed && (timing & 0x02) != 0) {
        // Four changes, each some machine cycles after the one before, on any
        // pin of P3 or P1 (the external interrupts, the timers' inputs, T2EX).
        uint64_t cycle = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const uint8_t when = inputByte(input, 18 + 2 * k);
            const uint8_t what = inputByte(input, 19 + 2 * k);
            cycle += uint64_t{when} * 16 + 1;
            choice.pins.push_back(PinChange{cycle, static_cast<uint8_t>((what & 0x08) != 0 ? 3 : 1),
                                            static_cast<uint8_t>(what & 0x07), (what & 0x10) != 0});
        }
    }
    choice.pathsLeftOut = inputByte(input, 26);
    // A snapshot every instruction of a short run, and every few hundred of
    // the longest: no run takes more than 32 of them, each of which copies
    // the memories.
    const uint8_t interval = inputByte(input, 27);
    choice.snapshotInterval =
        std::max<uint64_t>(uint64_t{1u + (interval & 0x3Fu)} << ((interval >> 6) * 3), choice.pathCount / 32);
    choice.backTo = inputByte(input, 28);
    choice.traced = inputByte(input, 28);

    const auto dptr = static_cast<uint16_t>(inputByte(input, 4) << 8 | inputByte(input, 5));
    const uint8_t at = inputByte(input, 31);
    const uint8_t never = inputByte(input, 29);
    choice.neverMeeting.space = watchSpaceFor(never);
    choice.neverMeeting.address = watchAddressFor(choice.neverMeeting.space, at, dptr);
    choice.neverMeeting.access = watchAccessFor(never);
    choice.neverMeeting.condition = neverTrue(never >> 5);
    choice.neverStopsByCount = (never & 0x80) != 0;
    const uint8_t may = inputByte(input, 30);
    choice.mayMeet.space = watchSpaceFor(may);
    choice.mayMeet.address = watchAddressFor(choice.mayMeet.space, at, dptr);
    choice.mayMeet.access = watchAccessFor(may);
    choice.mayMeet.condition = mayBeTrue(may >> 5, static_cast<uint8_t>(~at));
    return choice;
}

inline std::unique_ptr<Machine> machineFor(Input input, const RunChoice& choice) {
    auto m = std::make_unique<Machine>(choice.overlapped);
    m->timed.on = choice.timed;
    m->timed.pinSchedule = choice.pins;
    resetProcessor(*m);
    std::memcpy(m->program->data(), input.data(), std::min(input.size(), m->program->size()));
    m->cpu.a = inputByte(input, 0);
    m->cpu.b = inputByte(input, 1);
    m->cpu.psw = inputByte(input, 2);
    m->cpu.sp = inputByte(input, 3);
    m->cpu.dptr = static_cast<uint16_t>(inputByte(input, 4) << 8 | inputByte(input, 5));
    m->sfr.at(0xA0) = inputByte(input, 6);  // P2, the MOVX [Ri] page
    for (std::size_t i = 0; i < m->iram.size(); ++i) m->iram[i] = inputByte(input, (i * 7 + 8) % (input.size() + 1));
    return m;
}

}  // namespace tarno::fuzz

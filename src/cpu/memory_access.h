#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cpu/cycle.h"
#include "cpu/running_core.h"
#include "cpu/state.h"

// Every byte an instruction reads or writes, told to an observer as it
// happens: what watchpoints and "who wrote this byte" are built on. Only the
// observing cores tell (the observed step and the watched runs); the plain
// loops and steps are compiled without any of it (ObservesAccesses is false
// for their cores), so they pay nothing for it.

namespace tarno {

// Where an accessed byte lies. Registers R0-R7 are Internal (their bank's
// bytes 00-1F); the stack is Internal; a bit is told both as a Bit access
// and as an access of the byte that holds it (Internal 20-2F or its SFR),
// that byte access naming the one bit in its bits.
enum class AccessSpace : uint8_t { Internal, Sfr, Bit, Data, Program };

inline constexpr std::string_view accessSpaceName(AccessSpace space) {
    switch (space) {
        case AccessSpace::Internal: return "internal";
        case AccessSpace::Sfr: return "sfr";
        case AccessSpace::Bit: return "bit";
        case AccessSpace::Data: return "data";
        case AccessSpace::Program: return "program";
    }
    return "";
}

enum class AccessKind : uint8_t { Read, Write };

// "The instruction at pc read (or wrote) byte address of space": a read
// has before == value, the byte read; a write has the byte as it was and
// the byte written, which may be the same. A bit's bytes are 0 or 1.
// Program is read only by MOVC (opcode fetches are not accesses); Data by
// MOVX. With the memories overlapped a MOVX is still told as Data.
// bits: those of the byte the instruction reads or writes, all eight but for
// the byte of a bit instruction (its one bit) and for PSW's flags changed by
// an instruction's result (the flags that changed).
struct MemoryAccess {
    uint16_t pc;
    AccessSpace space;
    AccessKind kind;
    uint16_t address;
    uint8_t before;
    uint8_t value;
    uint8_t bits = 0xFF;
    bool operator==(const MemoryAccess&) const = default;
};

class MemoryAccessObserver {
public:
    virtual ~MemoryAccessObserver() = default;
    virtual void accessed(const MemoryAccess& access) = 0;
};

// The accesses an observing core tells, a bit per byte of each space and
// kind: a watched run tells only those that may meet one of its
// watchpoints, so that the others cost it one bit test each; a core that
// tells every access marks them all.
class AccessMarks {
public:
    void mark(AccessSpace space, AccessKind kind, uint16_t address) {
        words_[slot(space, kind)][address >> 6] |= uint64_t{1} << (address & 63);
    }
    void markAll() {
        for (auto& words : words_) words.fill(~uint64_t{0});
    }
    [[gnu::always_inline]] bool has(AccessSpace space, AccessKind kind, uint16_t address) const {
        return ((words_[slot(space, kind)][address >> 6] >> (address & 63)) & 1) != 0;
    }

private:
    static constexpr std::size_t spaces = 5;
    static constexpr std::size_t slot(AccessSpace space, AccessKind kind) {
        return static_cast<std::size_t>(space) * 2 + static_cast<std::size_t>(kind);
    }
    std::array<std::array<uint64_t, 0x10000 / 64>, spaces * 2> words_{};
};

// Every access of every space: the observed single step's marks.
const AccessMarks& everyAccess();

[[gnu::noinline, gnu::cold]] void tellObserver(MemoryAccessObserver& observer, const MemoryAccess& access);

// The core of an observed step or a watched run: a RunningCore that tells
// its observer of every marked access, with the address of the instruction
// being carried out. A told access makes the run loop look at its stops
// after the instruction, as a call out of the core does.
struct ObservedCore : RunningCore {
    static constexpr bool observesAccesses = true;
    ObservedCore(Machine& m, MemoryAccessObserver& o, const AccessMarks& marked = everyAccess())
        : RunningCore(m), observer(o), marks(marked) {}

    // Inline, so that the core's address never escapes (run_loop.cpp's page: the registers).
    [[gnu::always_inline]] void tell(const MemoryAccess& access) {
        tellObserver(observer, access);
        checkpoint = slot;
        calledOut = true;
    }

    MemoryAccessObserver& observer;
    const AccessMarks& marks;
    uint16_t instructionStart = 0;
};

// The same core, seen as the plain one: how an observed access, once told,
// is carried out by the very lines the plain cores run.
[[gnu::always_inline]] inline RunningCore& plainCore(ObservedCore& core) { return core; }

template <class M>
concept ObservesAccesses = requires { requires M::observesAccesses; };

// One instruction as stepInstruction carries it out (key request, trace
// record, fetch, dispatch), each access told to the observer as it is made.
// Needs beginRun first.
StepOutcome stepObserved(Machine& m, MemoryAccessObserver& observer);

}  // namespace tarno

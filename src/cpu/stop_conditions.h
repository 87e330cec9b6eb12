#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/memory_access.h"
#include "cpu/state.h"

// Watchpoints and the conditions of breakpoints: what a watched run
// (watched_run.h) looks at after each instruction, besides the plain
// breakpoints. Written and read back as text by one parser, which batch
// mode's --watch and --break and the screen's prompts share:
//
//   watchpoint  SPACE:ADDR[:r|w|rw][TEST]    internal:30:w==05, sfr:90:r, bit:07, data:1000:w&80
//   breakpoint  ADDR[:CONDITION][#N]         0123:A==00, 0200:R7>10#3, 0300:[30]==FF
//   TEST        OP VALUE, OP one of == != < <= > >= & (& : any of the bits set)
//   CONDITION   SUBJECT TEST, SUBJECT one of A B PSW SP DPL DPH R0-R7 [xx] (internal RAM)
//
// Addresses and values are hexadecimal; N is decimal. Spaces are allowed
// between the parts. A watchpoint with a test and no r or w watches writes.

namespace tarno {

enum class ValueTest : uint8_t { Any, Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, AnyBitOf };

struct ValueCondition {
    ValueTest test = ValueTest::Any;
    uint8_t operand = 0;
    bool operator==(const ValueCondition&) const = default;
};

constexpr bool meets(const ValueCondition& condition, uint8_t value) {
    switch (condition.test) {
        case ValueTest::Any: return true;
        case ValueTest::Equal: return value == condition.operand;
        case ValueTest::NotEqual: return value != condition.operand;
        case ValueTest::Less: return value < condition.operand;
        case ValueTest::LessOrEqual: return value <= condition.operand;
        case ValueTest::Greater: return value > condition.operand;
        case ValueTest::GreaterOrEqual: return value >= condition.operand;
        case ValueTest::AnyBitOf: return (value & condition.operand) != 0;
    }
    return false;
}

enum class WatchAccess : uint8_t { ReadOrWrite, Read, Write };

struct Watchpoint {
    AccessSpace space = AccessSpace::Internal;
    uint16_t address = 0;
    WatchAccess access = WatchAccess::ReadOrWrite;
    ValueCondition condition;  // on the byte read or written
    bool operator==(const Watchpoint&) const = default;
};

// The access as the watchpoint sees it, when it meets the watchpoint. Data
// and program memory are the same bytes when overlapped: a watchpoint on
// either sees a MOVX and a MOVC of the byte. A bit watchpoint sees its bit
// in every read and write of the byte that holds it (MOV 20h,#01 writes
// bits 00-07), told as an access of the bit, but not in a bit instruction
// on another bit of that byte (SETB 00 writes bit 00 only).
std::optional<MemoryAccess> asSeenBy(const Watchpoint& watch, const MemoryAccess& access, bool overlapped);

// What a breakpoint's condition looks at: a register, or an internal RAM byte.
enum class ConditionSubject : uint8_t { A, B, Psw, Sp, Dpl, Dph, Register, InternalByte };

struct StateCondition {
    ConditionSubject subject = ConditionSubject::A;
    uint8_t index = 0;  // Rn's n, or the internal RAM address
    ValueCondition test;
    bool operator==(const StateCondition&) const = default;
};

// Between two instructions of a run as well as between runs: PSW's flags
// are taken from where a run keeps them.
uint8_t subjectValue(const Machine& m, const StateCondition& condition);
inline bool holds(const Machine& m, const StateCondition& condition) {
    return meets(condition.test, subjectValue(m, condition));
}

// A breakpoint that stops only when its condition holds, and not before the
// hitCount-th time it is reached with the condition holding: the first
// hitCount - 1 such arrivals are passed, the later ones all stop. hits
// counts them, from when the breakpoint was given its condition.
struct BreakpointCondition {
    uint16_t address = 0;
    std::optional<StateCondition> condition;
    uint32_t hitCount = 1;
    uint32_t hits = 0;
};

// The watchpoints and conditional breakpoints of a session or a batch run.
struct StopConditions {
    std::vector<Watchpoint> watchpoints;
    std::vector<BreakpointCondition> breakpoints;
    bool empty() const { return watchpoints.empty() && breakpoints.empty(); }
};

// The most watchpoints the screen keeps, as it keeps ten breakpoints.
inline constexpr std::size_t watchpointSlots = 10;

// At a breakpoint address after an instruction: whether it stops there.
// An address without a condition always stops; one with a condition
// counts a hit when the condition holds and stops from the hitCount-th on.
bool breakpointStops(StopConditions& conditions, const Machine& m, uint16_t address);

// --- Text --------------------------------------------------------------------

template <class T>
struct Parsed {
    std::optional<T> value;
    std::string error;  // why the text is not one, when value is empty
};

Parsed<Watchpoint> parseWatchpoint(std::string_view text);
Parsed<BreakpointCondition> parseBreakpointCondition(std::string_view text);

// What the parsers say of a text that is not of their form.
std::string malformedWatchpoint(std::string_view given);
std::string malformedBreakpoint(std::string_view given);

// The characters a TEST's operator begins with: where a watchpoint's place ends.
inline constexpr std::string_view testOperatorCharacters = "=!<>&";

// What follows the place, for the readers that find the place themselves
// (a name, a C line): a watchpoint's [:r|w|rw][TEST] and a breakpoint's
// [:CONDITION][#N], put into the given value; false when the text is not
// of that form.
bool parseWatchTail(std::string_view tail, Watchpoint& watch);
bool parseBreakpointTail(std::string_view tail, BreakpointCondition& breakpoint);

// A watchpoint's space as its text names it (`internal`, `i`, ...), with the
// addresses it spans.
struct WatchSpaceRange {
    AccessSpace space = AccessSpace::Internal;
    std::string_view name;
    uint32_t lowest = 0;
    uint32_t highest = 0;
};
std::optional<WatchSpaceRange> watchSpaceNamed(std::string_view text);
WatchSpaceRange watchSpaceRange(AccessSpace space);
// "internal 00-FF"
std::string watchRangeText(const WatchSpaceRange& range);

// The forms the parsers read back: "internal:30:w==05", "0200:R7>10#3".
std::string watchpointText(const Watchpoint& watch);
std::string conditionText(const BreakpointCondition& condition);

// "Watchpoint internal:30:w==05: 0123 wrote 05 (was 3F)", "... 0123 read 05".
std::string watchHitText(const Watchpoint& watch, const MemoryAccess& access);

}  // namespace tarno

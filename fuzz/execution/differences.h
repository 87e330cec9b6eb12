/*
 * Turns a comparison of two machines, run results or watchpoint hits into one line of text, where
 * an empty string means alike. The comparisons return at the first mismatch, so their order
 * decides which difference is named and later ones stay unmentioned. machineDifference goes from
 * the registers through the memories to the trace and ends in timedDifference; both lean on
 * arrayDifference for blocks and on against for the wording.
 */
#pragma once
// Where two machines differ, named as a report gives it: the first field
// that differs, with its address and both values. Empty when they are alike.
// The machines are compared between runs, where PSW holds CY, AC and OV: the
// machine's own copies of them are the run's, stale before the first.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "cpu/run_stops.h"
#include "cpu/state.h"
#include "cpu/timed_state.h"
#include "cpu/watched_run.h"

namespace tarno::fuzz {

// Upper case without padding or prefix, so 255 gives FF. The longest 64-bit value takes 16 digits
// and the terminator, which the buffer holds.
inline std::string hexText(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
    return text;
}

inline std::string against(const std::string& what, uint64_t a, uint64_t b) {
    return what + " " + hexText(a) + " against " + hexText(b);
}

// The base only shifts the address in the text, not the index: with base 80 hex, element 20 hex is
// named A0. The loop runs to the size of a, so b must be at least as long.
template <class Array>
std::string arrayDifference(const std::string& what, const Array& a, const Array& b, std::size_t base = 0) {
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return against(what + " " + hexText(base + i) + ":", a[i], b[i]);
    return {};
}

inline std::string timedDifference(const TimedState& a, const TimedState& b) {
    // Flags, counts and times all widen to 64 bits here, so that one loop can compare and print
    // them.
    struct Field {
        const char* name;
        uint64_t x, y;
    };
    const Field fields[] = {
        {"on", a.on, b.on},
        {"xtalHz", a.xtalHz, b.xtalHz},
        {"cycles", a.cycles, b.cycles},
        {"syncedAt", a.syncedAt, b.syncedAt},
        {"nextEvent", a.nextEvent, b.nextEvent},
        {"nextPinChange", a.nextPinChange, b.nextPinChange},
        {"sampled", a.sampled, b.sampled},
        {"inProgress", a.inProgress, b.inProgress},
        {"interruptsTaken", a.interruptsTaken, b.interruptsTaken},
        {"timer1Overflows", a.timer1Overflows, b.timer1Overflows},
        {"timer2Overflows", a.timer2Overflows, b.timer2Overflows},
        {"transmitDoneAt", a.transmitDoneAt, b.transmitDoneAt},
        {"receiving", a.receiving, b.receiving},
        {"receivedByte", a.receivedByte, b.receivedByte},
        {"receiveDoneAt", a.receiveDoneAt, b.receiveDoneAt},
        {"nextFrameAt", a.nextFrameAt, b.nextFrameAt},
    };
    for (const Field& f : fields)
        if (f.x != f.y) return against(std::string("timed ") + f.name, f.x, f.y);
    if (const std::string d = arrayDifference("timed pinDrive", a.pinDrive, b.pinDrive); !d.empty()) return d;
    if (const std::string d = arrayDifference("timed requestSince", a.requestSince, b.requestSince); !d.empty())
        return d;
    // The entries are structures, not numbers that against could print, so only the schedule as a
    // whole is named.
    if (a.pinSchedule != b.pinSchedule) return "timed pinSchedule";
    return {};
}

inline std::string machineDifference(const Machine& a, const Machine& b) {
    const CpuState& x = a.cpu;
    const CpuState& y = b.cpu;
    if (x.a != y.a) return against("A", x.a, y.a);
    if (x.b != y.b) return against("B", x.b, y.b);
    if (x.psw != y.psw) return against("PSW", x.psw, y.psw);
    if (x.sp != y.sp) return against("SP", x.sp, y.sp);
    if (x.dptr != y.dptr) return against("DPTR", x.dptr, y.dptr);
    if (x.pc != y.pc) return against("PC", x.pc, y.pc);
    if (std::string d = arrayDifference("internal RAM", a.iram, b.iram); !d.empty()) return d;
    if (std::string d = arrayDifference("SFR", a.sfr.bytes, b.sfr.bytes, 0x80); !d.empty()) return d;
    if (a.overlapped() != b.overlapped()) return "the overlap of code and data";
    // Both machines agree on the overlap by now, so asking one is enough. The program store below
    // is compared in either case.
    if (!a.overlapped()) {
        if (std::string d = arrayDifference("external memory", *a.dataBlock, *b.dataBlock); !d.empty()) return d;
    }
    if (std::string d = arrayDifference("program store", a.programStore.bytes, b.programStore.bytes); !d.empty())
        return d;
    if (a.programStore.pastTheEnd != b.programStore.pastTheEnd) return "the program store past FFFF";
    // Entries are compared slot by slot, so the ring's position comes first: rings at different
    // positions are named as such and not by some entry.
    if (a.trace.next != b.trace.next) return against("the trace ring's next", a.trace.next, b.trace.next);
    if (std::string d = arrayDifference("trace ring entry", a.trace.entries, b.trace.entries); !d.empty()) return d;
    return timedDifference(a.timed, b.timed);
}

// A stop without a batch name still needs a word in the report.
inline std::string stopName(RunStop stop) {
    const std::string_view name = runStopFacts(stop).batchName;
    return name.empty() ? "user-stop" : std::string(name);
}

// The counts are in decimal here, unlike the hexadecimal values of the other comparisons.
inline std::string resultDifference(const RunResult& a, const RunResult& b) {
    if (a.stop != b.stop) return "the stop (" + stopName(a.stop) + " against " + stopName(b.stop) + ")";
    if (a.executed != b.executed)
        return "the count (" + std::to_string(a.executed) + " against " + std::to_string(b.executed) + ")";
    return {};
}

inline std::string hitDifference(const std::optional<WatchHit>& a, const std::optional<WatchHit>& b) {
    if (a.has_value() != b.has_value()) return a ? "a watchpoint hit where there is none" : "no watchpoint hit";
    // Both are empty here, since a hit on one side alone has already returned.
    if (!a) return {};
    if (a->watchpoint != b->watchpoint) return against("the watchpoint hit", a->watchpoint, b->watchpoint);
    // The whole access is compared but only the two pc values are printed, so they can read the
    // same when something else in it differs.
    if (!(a->access == b->access)) return against("the access that met the watchpoint, at", a->access.pc, b->access.pc);
    return {};
}

}  // namespace tarno::fuzz

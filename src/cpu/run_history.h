#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "cpu/cycle.h"
#include "cpu/machine_copy.h"
#include "cpu/memory_space.h"
#include "cpu/state.h"

namespace tarno {

// The serial port's own counts, and the keys it holds for the timed
// receiver, which stepping back puts back with the machine.
struct PortCounters {
    uint64_t written = 0;        // bytes the program wrote to SBUF
    uint64_t keysDelivered = 0;  // bytes the receiver was given
    std::deque<uint8_t> timedKeys;  // given, and not yet taken by the timed receiver
    bool operator==(const PortCounters&) const = default;
};

// The counts where the port keeps them, read and set by the history. With
// timedKeys, a timed machine's input goes into that queue, which the
// receiver takes at the line's rate; without, or untimed, into SBUF and RI.
struct PortCounterRefs {
    uint64_t& written;
    uint64_t& keysDelivered;
    std::deque<uint8_t>* timedKeys = nullptr;
    PortCounters get() const { return {written, keysDelivered, timedKeys ? *timedKeys : std::deque<uint8_t>{}}; }
    void set(const PortCounters& c) const {
        written = c.written;
        keysDelivered = c.keysDelivered;
        if (timedKeys) *timedKeys = c.timedKeys;
    }
};

struct HistoryBounds {
    // Snapshots and inputs together; past it the oldest snapshots go.
    std::size_t maxBytes = std::size_t{64} << 20;
    // Instructions between two snapshots: the most a step back runs again.
    uint64_t snapshotInterval = uint64_t{1} << 23;
    // Instructions a search back runs again between two reports of how far it has gone.
    uint64_t searchReport = uint64_t{1} << 20;
};

// A search back's report: the instructions it has run again so far. False
// ends the search, the machine left where it was.
using SearchProgress = std::function<bool(uint64_t ranAgain)>;

// A byte given to the serial receiver from outside, after `count`
// instructions: into SBUF and RI, or a timed receiver's queue (PortCounterRefs).
struct RecordedInput {
    uint64_t count;
    uint8_t byte;
};

// Where an instruction last wrote a byte.
struct LastWrite {
    enum class Kind : uint8_t { Instruction, ByHand, NotFound, Ended };
    Kind kind = Kind::NotFound;
    uint64_t count = 0;  // instructions before it (Instruction), or the count at the edit
    uint16_t pc = 0;     // the writing instruction's address
    // Instructions looked through (NotFound), or run again before the progress report ended the search (Ended).
    uint64_t searched = 0;
};

// One piece of a run, as long as its limits' count: at the piece's end it
// gives the stops of its last instruction as though the count had not been
// reached (Count when there are none). Empty: the full-speed loop.
using PieceRun = std::function<RunResult(Machine&, const RunLimits&)>;

// The machine's past as snapshots every so often and the inputs that came
// from outside, each with its instruction count: the machine is
// deterministic given those, so any earlier state is the nearest snapshot
// before it run on to it, the inputs fed in at their counts. The count goes
// up by one for every instruction executed, in runs and steps alike.
//
// A position is a count and the number of inputs given by then: the state
// at count c is the state after c instructions and every input that came
// at c. A change the program did not make (an editor, a load, a register
// changed by hand, the trace record of an A5 met) is found by comparing the
// machine with what the last step or run left, and is kept as a snapshot of
// its own at its count; so are the snapshots a run takes. Going forward from
// an earlier position feeds the recorded inputs and applies the recorded
// changes at their counts, until a new input or change makes the rest of
// that future another one, which is then forgotten.
class RunHistory {
public:
    explicit RunHistory(HistoryBounds bounds = {});

    uint64_t now() const { return now_; }
    // The earliest count a step back reaches; now when nothing is recorded.
    uint64_t oldest() const;
    bool recording() const { return !snapshots_.empty(); }
    std::size_t bytesHeld() const { return bytes_; }
    std::size_t snapshotCount() const { return snapshots_.size(); }
    const HistoryBounds& bounds() const { return bounds_; }
    // Whether the record goes on past now: the position was gone back to,
    // and inputs or changes recorded ahead of it may still come.
    bool replaying() const { return inThePast(); }

    // Forgets everything: going back is not possible from here.
    void clear();
    // Before the record begins: the machine as it starts (a program just
    // loaded). The record, once it begins, then knows what was changed by
    // hand before its first instruction.
    void markStart(const Machine& m);
    // Before a step, a run or a move: the machine as it stands now. Starts
    // the record when there is none; a machine changed since the last
    // settle is kept as a change at now.
    void sync(const Machine& m, const PortCounters& port);
    // After a step or run, between runs. unrecordedChange: the machine
    // changed in a way running again would not repeat (an A5 met).
    void settle(const Machine& m, const PortCounters& port, bool unrecordedChange);

    // A full-speed run from now, as runInstructions would make it (its
    // stops and counts), in pieces between the recorded events and the
    // snapshots. Between beginRun and endRun.
    RunResult run(Machine& m, PortCounterRefs port, const RunLimits& limits, const PieceRun& piece = {});
    // An input given to the receiver during run: the run's poll then answers
    // stop, the run records it at its count and goes on.
    void inputArrived(uint8_t byte) { arrived_.push_back(byte); }
    bool inputWaiting() const { return !arrived_.empty(); }
    // After instructions executed outside run (single steps), between runs.
    void stepped(Machine& m, PortCounterRefs port, uint64_t executed);

    // Puts the machine in its state at count target, oldest() to now.
    // Between runs; the serial port and the hooks are set aside meanwhile.
    void moveTo(Machine& m, PortCounterRefs port, uint64_t target);
    // The last count before now at which an instruction stopped a run (at
    // a breakpoint, or by what piece tells: a watchpoint); the machine is put
    // there, or, with none, at the oldest. Gives the stop found; UserStop
    // when progress ended the search, the machine left as it was.
    std::optional<RunStop> backToBreakpoint(Machine& m, PortCounterRefs port, std::span<const uint16_t> breakpoints,
                                            const PieceRun& piece = {}, const SearchProgress& progress = {});
    // The last instruction before now that wrote the byte, looking back
    // through at most `within` instructions; the machine stays as it is.
    LastWrite lastWriter(Machine& m, PortCounterRefs port, MemorySpace space, uint16_t address, uint64_t within,
                         const SearchProgress& progress = {});

private:
    struct Snapshot {
        uint64_t count;
        uint64_t inputs;  // inputs given by then (an index from the first ever recorded)
        MachineImage image;
        PortCounters port;
    };
    struct Position {
        uint64_t count;
        uint64_t inputs;
        auto operator<=>(const Position&) const = default;
    };
    static Position at(const Snapshot& s) { return {s.count, s.inputs}; }
    Position position() const { return {now_, inputCursor_}; }
    uint64_t inputEnd() const { return inputBase_ + inputs_.size(); }
    bool inThePast() const;
    void forgetTheFuture();
    void takeSnapshot(const Machine& m, const PortCounters& port);
    void dropOldest();
    const Snapshot* snapshotAt(Position p) const;
    const Snapshot* latestAtOrBefore(uint64_t count) const;
    // How many snapshots stand at count or before it.
    std::size_t countAtOrBefore(uint64_t count) const;
    uint64_t toNextEvent() const;
    void arrive(Machine& m, PortCounterRefs port);
    void advance(Machine& m, PortCounterRefs port, uint64_t executed);
    void restore(Machine& m, PortCounterRefs port, const Snapshot& s);
    // countFirst false: at the limit the last instruction's own stops are told rather than the count.
    RunResult runPieces(Machine& m, PortCounterRefs port, const RunLimits& limits, const PieceRun& piece,
                        bool countFirst = true);
    void startFrom(Machine& m, PortCounterRefs port, const Snapshot& s);

    HistoryBounds bounds_;
    std::deque<Snapshot> snapshots_;   // by position
    std::deque<RecordedInput> inputs_;
    uint64_t inputBase_ = 0;   // inputs dropped with the oldest snapshots
    uint64_t now_ = 0;
    uint64_t inputCursor_ = 0; // inputs given by now
    uint64_t end_ = 0;         // the furthest count reached on this record
    std::size_t bytes_ = 0;
    bool inRun_ = false;
    std::vector<uint8_t> arrived_;
    MachineImage settled_;     // what the last settle left
    PortCounters settledPort_;
    // The machine as the record began (or as markStart found it), before
    // any change by hand at its first count, which the first snapshot takes
    // in; gone with that snapshot.
    std::unique_ptr<MachineImage> start_;
};

}  // namespace tarno

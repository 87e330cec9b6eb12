/*
 * Takes a running machine back to earlier states by restoring a stored image and executing forward
 * from it. Both live runs and reruns pass through runPieces, which cuts execution at recorded
 * events, and advance, which moves the count and then records new input or applies recorded input
 * and changes. now_ and inputCursor_ together name the current position, and snapshots_ stays
 * sorted by that pair. Callers bracket their work: sync before a step, run or move, then run or
 * stepped, then settle. The searches walk the snapshots from newest to oldest and rerun the
 * stretch after each one.
 */
#include "cpu/run_history.h"

#include <algorithm>

#include "cpu/addressing.h"
#include "cpu/memory_access.h"
#include "cpu/opcode_table.h"
#include "cpu/own_stack.h"
#include "cpu/peripherals.h"
#include "cpu/run_checks.h"
#include "cpu/run_steps.h"
#include "cpu/timed_engine.h"

namespace tarno {
namespace {

// The simulated serial port as the screen program has it, minus the screen:
// a run made again to reach an earlier state sends nothing anywhere, and
// nothing but the record gives it input (the timed receiver takes it from
// the queue the record fills).
class SilentSerialPort : public SerialPortAccess {
public:
    // The written count is the port's own, held by reference: a restore sets it to the snapshot's
    // value, and bytes written during the rerun then bring it up to the state being rebuilt.
    explicit SilentSerialPort(PortCounterRefs port) : written_(port.written), timedKeys_(port.timedKeys) {}
    uint8_t readScon(SfrFile& sfr) override {
        uint8_t& scon = sfr.at(sfr::SCON);
        // TI is set on each read, so a program that polls SCON before sending the next byte goes
        // on without a real transmitter behind it.
        scon |= sfr::TI;
        return scon;
    }
    uint8_t readSbuf(const SfrFile& sfr) override { return sfr.at(sfr::SBUF); }
    void writeSbuf(uint8_t) override { ++written_; }
    bool timedReceive(uint8_t& byte) override {
        // A null queue means the port has none for timed input; like an empty queue, it gives the
        // receiver nothing.
        if (timedKeys_ == nullptr || timedKeys_->empty()) return false;
        byte = timedKeys_->front();
        timedKeys_->pop_front();
        return true;
    }

private:
    uint64_t& written_;
    std::deque<uint8_t>* timedKeys_;
};

// The serial port and the run hooks set aside while the history runs the
// machine again on its own.
class SetAside {
public:
    SetAside(Machine& m, PortCounterRefs port)
        : m_(m), port_(port), serial_(m.serial), hooks_(std::move(m.hooks)) {
        m.hooks = RunHooks{};
        // A machine with no serial port stays without one, so the rerun takes the same path as the
        // first run.
        if (serial_ != nullptr) m.serial = &port_;
    }
    ~SetAside() {
        m_.serial = serial_;
        m_.hooks = std::move(hooks_);
    }
    // m.serial points at port_ inside this object, so a copy would leave the machine tied to the
    // wrong instance and put the port and hooks back twice.
    SetAside(const SetAside&) = delete;
    SetAside& operator=(const SetAside&) = delete;

private:
    Machine& m_;
    SilentSerialPort port_;
    SerialPortAccess* serial_;
    RunHooks hooks_;
};

// A recorded input given again as it came: to a timed receiver through its
// queue, which it takes from at the line's rate, or else straight into SBUF and RI.
void giveToReceiver(Machine& m, PortCounterRefs port, uint8_t byte) {
    // The queue is used under the same two conditions as on the live path: timing on and a queue
    // present. Otherwise the byte lands in SBUF at once and RI tells the program of it.
    if (m.timed.on && port.timedKeys != nullptr) {
        port.timedKeys->push_back(byte);
        return;
    }
    m.sfr.at(sfr::SBUF) = byte;
    m.sfr.at(sfr::SCON) |= sfr::RI;
}

// Mask 0x3A keeps the PSW bits that have no separate copy; CY, AC and OV come from the flags and
// bit 0 is the parity of A. With psw 0x18, cy set, ac and ov clear and A = 0x07 (three ones,
// parity 1), the result is 0x18 | 0x80 | 0x01 = 0x99.
uint8_t pswOfFlags(const Machine& m) {
    return static_cast<uint8_t>((m.cpu.psw & 0x3A) | (m.flags.cy ? 0x80 : 0) | (m.flags.ac ? 0x40 : 0) |
                                (m.flags.ov ? 0x04 : 0) | __builtin_parity(m.cpu.a));
}

// During a run the flags hold CY, AC and OV, between runs PSW does: an
// image holds both alike, whichever it was taken from.
void captureConsistent(MachineImage& image, const Machine& m, bool inRun) {
    captureInto(image, m);
    if (inRun) {
        image.cpu.psw = pswOfFlags(m);
    } else {
        image.flags = {(image.cpu.psw & 0x80) != 0, (image.cpu.psw & 0x40) != 0, (image.cpu.psw & 0x04) != 0};
    }
}


// A machine between runs against an image taken between runs: the flags
// follow from PSW in both, and the machine's own copies of them may be stale.
bool settledAs(const Machine& m, const MachineImage& image) {
    // Flags are left out on purpose, or a stale copy would pass for a change by hand and cost the
    // recorded future. An image without a data block stands for overlapped memories, so the
    // overlap state is compared before the block is dereferenced.
    return m.cpu == image.cpu && m.iram == image.iram && m.sfr.bytes == image.sfr.bytes &&
           m.trace.next == image.trace.next && m.trace.entries == image.trace.entries &&
           m.programStore.bytes == image.programStore->bytes && m.overlapped() == (image.data == nullptr) &&
           (image.data == nullptr || *m.dataBlock == *image.data) && m.timed == image.timed;
}

// With no data block in the image, Data reads come from the program store, since the two share
// their bytes. Internal addresses are cut to eight bits to stay inside iram.
uint8_t imageByte(const MachineImage& image, MemorySpace space, uint16_t address) {
    switch (space) {
    case MemorySpace::Internal: return image.iram[static_cast<uint8_t>(address)];
    case MemorySpace::Data: return image.data ? (*image.data)[address] : image.programStore->bytes[address];
    case MemorySpace::Program: return image.programStore->bytes[address];
    }
    return 0;
}

// The last write of one byte among the accesses an observed step tells. With
// the memories overlapped a MOVX is told as Data whichever editor asks.
class WriteWatch : public MemoryAccessObserver {
public:
    WriteWatch(MemorySpace space, uint16_t address, bool overlapped)
        : address_(address), overlapped_(overlapped && space != MemorySpace::Internal),
          space_(space == MemorySpace::Internal ? AccessSpace::Internal
                 : space == MemorySpace::Data   ? AccessSpace::Data
                                                : AccessSpace::Program) {}
    void accessed(const MemoryAccess& access) override {
        if (access.kind != AccessKind::Write || access.address != address_) return;
        const bool sameBytes = access.space == space_ ||
                               (overlapped_ && (access.space == AccessSpace::Data || access.space == AccessSpace::Program));
        if (sameBytes) wrote = true;
    }
    // Set here but not cleared here: whoever steps the machine resets it before each instruction.
    bool wrote = false;

private:
    uint16_t address_;
    bool overlapped_;
    AccessSpace space_;
};

// A search's reports, one each `every` instructions run again.
class SearchReports {
public:
    SearchReports(const SearchProgress& progress, uint64_t every)
        : progress_(progress), every_(std::max<uint64_t>(every, 1)), next_(every_) {}
    // The most the search runs before its next report.
    uint64_t untilNext() const { return next_ - ranAgain_; }
    // After n more instructions; false once a report has ended the search.
    bool ran(uint64_t n) {
        ranAgain_ += n;
        if (ranAgain_ >= next_) {
            next_ = ranAgain_ + every_;
            // An empty progress function does not end a search. The total is passed, not the
            // amount since the last report.
            ended_ = progress_ && !progress_(ranAgain_);
        }
        return !ended_;
    }
    bool ended() const { return ended_; }
    uint64_t ranAgain() const { return ranAgain_; }

private:
    const SearchProgress& progress_;
    uint64_t every_;
    uint64_t next_;
    uint64_t ranAgain_ = 0;
    bool ended_ = false;
};

}  // namespace

RunHistory::RunHistory(HistoryBounds bounds) : bounds_(bounds) {}

uint64_t RunHistory::oldest() const { return snapshots_.empty() ? now_ : snapshots_.front().count; }

// now_ is kept: the instruction count goes on, and a record begun later starts from it.
void RunHistory::clear() {
    start_.reset();
    snapshots_.clear();
    inputs_.clear();
    inputBase_ = inputCursor_ = 0;
    end_ = now_;
    bytes_ = 0;
    arrived_.clear();
}

void RunHistory::markStart(const Machine& m) {
    // Once the record has begun, its start image is fixed; a later call must not replace it,
    // because lastWriter compares it with the first snapshot.
    if (!snapshots_.empty()) return;
    start_ = std::make_unique<MachineImage>();
    captureConsistent(*start_, m, false);
}

bool RunHistory::inThePast() const {
    // The count alone is not enough: at now_ == end_ there can still be inputs, or a snapshot of a
    // change by hand, recorded at this same count but later in position.
    return now_ < end_ || inputCursor_ < inputEnd() || (!snapshots_.empty() && at(snapshots_.back()) > position());
}

void RunHistory::forgetTheFuture() {
    // Inputs and snapshots are both in order, so trimming from the back removes exactly what lies
    // beyond the current position. What stands at the position itself is kept.
    while (inputEnd() > inputCursor_) {
        inputs_.pop_back();
        bytes_ -= sizeof(RecordedInput);
    }
    while (!snapshots_.empty() && at(snapshots_.back()) > position()) {
        bytes_ -= snapshots_.back().image.bytes();
        snapshots_.pop_back();
    }
    end_ = now_;
}

void RunHistory::takeSnapshot(const Machine& m, const PortCounters& port) {
    // Callers bring now_ and inputCursor_ up to date first, since they become the snapshot's place
    // in the order.
    Snapshot s{now_, inputCursor_, MachineImage{}, port};
    captureConsistent(s.image, m, inRun_);
    const auto later = std::upper_bound(snapshots_.begin(), snapshots_.end(), position(),
                                        [](const Position& p, const Snapshot& x) { return p < at(x); });
    // A second snapshot at one position replaces the first, so positions stay unique and
    // snapshotAt has one answer. Inserting or dropping invalidates pointers into snapshots_
    // obtained earlier.
    if (later != snapshots_.begin() && at(*(later - 1)) == position()) {
        *(later - 1) = std::move(s);
    } else {
        // The size is added before the move below empties s.
        bytes_ += s.image.bytes();
        snapshots_.insert(later, std::move(s));
    }
    dropOldest();
}

void RunHistory::dropOldest() {
    // One snapshot at or before now always stays: every state from it on can be made again.
    while (bytes_ > bounds_.maxBytes && snapshots_.size() > 1 && snapshots_[1].count <= now_) {
        bytes_ -= snapshots_.front().image.bytes();
        snapshots_.pop_front();
        // start_ describes the machine just before the first snapshot, so it loses its meaning
        // when that snapshot goes.
        if (start_) {
            bytes_ -= start_->bytes();
            start_.reset();
        }
        // The new front snapshot already contains the effect of inputs numbered below its own
        // count. Raising inputBase_ with each removal keeps the remaining indices valid: input i
        // is at inputs_[i - inputBase_].
        while (inputBase_ < snapshots_.front().inputs && !inputs_.empty()) {
            inputs_.pop_front();
            ++inputBase_;
            bytes_ -= sizeof(RecordedInput);
        }
    }
}

const RunHistory::Snapshot* RunHistory::snapshotAt(Position p) const {
    const auto found = std::lower_bound(snapshots_.begin(), snapshots_.end(), p,
                                        [](const Snapshot& x, const Position& q) { return at(x) < q; });
    return found != snapshots_.end() && at(*found) == p ? &*found : nullptr;
}

// Compares counts alone, so when several snapshots share a count, as after a change by hand, all
// of them are included and the last one is the latest state there.
std::size_t RunHistory::countAtOrBefore(uint64_t count) const {
    const auto later = std::upper_bound(snapshots_.begin(), snapshots_.end(), count,
                                        [](uint64_t c, const Snapshot& x) { return c < x.count; });
    return static_cast<std::size_t>(later - snapshots_.begin());
}

// The pointer is good until snapshots_ next changes.
const RunHistory::Snapshot* RunHistory::latestAtOrBefore(uint64_t count) const {
    const std::size_t n = countAtOrBefore(count);
    return n == 0 ? nullptr : &snapshots_[n - 1];
}

// Gives the distance to the nearest of three things: the next due snapshot, the next recorded
// input and the next recorded snapshot. With an interval of 1000, a snapshot at 5000, now at 5300
// and an input at 5450, the candidates are 700 and 150, so the piece is 150 long.
uint64_t RunHistory::toNextEvent() const {
    uint64_t next = bounds_.snapshotInterval;
    if (const Snapshot* last = latestAtOrBefore(now_)) {
        const uint64_t due = last->count + bounds_.snapshotInterval;
        next = due > now_ ? due - now_ : 1;
    }
    if (inputCursor_ < inputEnd()) {
        const uint64_t c = inputs_[inputCursor_ - inputBase_].count;
        // Events at the present count are passed over here; arrive deals with those.
        if (c > now_) next = std::min(next, c - now_);
    }
    const auto later = std::upper_bound(snapshots_.begin(), snapshots_.end(), position(),
                                        [](const Position& p, const Snapshot& x) { return p < at(x); });
    if (later != snapshots_.end() && later->count > now_) next = std::min(next, later->count - now_);
    return std::max<uint64_t>(next, 1);
}

// Moves the machine, the port counts and the position together; setting one without the others
// would replay inputs at the wrong place.
void RunHistory::restore(Machine& m, PortCounterRefs port, const Snapshot& s) {
    restoreMachine(m, s.image);
    port.set(s.port);
    now_ = s.count;
    inputCursor_ = s.inputs;
}

// Everything recorded at now: the inputs, and the snapshots between them.
void RunHistory::arrive(Machine& m, PortCounterRefs port) {
    for (;;) {
        // The snapshot goes before the input at the same position, because its inputs field counts
        // those given before it. Each input moves the position on, so the loop looks again for a
        // change recorded between two inputs.
        if (const Snapshot* s = snapshotAt(position())) restore(m, port, *s);
        if (inputCursor_ < inputEnd() && inputs_[inputCursor_ - inputBase_].count == now_) {
            giveToReceiver(m, port, inputs_[inputCursor_ - inputBase_].byte);
            ++port.keysDelivered;
            ++inputCursor_;
            continue;
        }
        return;
    }
}

// Called once the machine has executed the instructions, with the number it really executed, which
// may be less than asked for.
void RunHistory::advance(Machine& m, PortCounterRefs port, uint64_t executed) {
    now_ += executed;
    if (!arrived_.empty()) {
        // New input makes a different future, so the old one goes before the new bytes are
        // appended; otherwise they would follow inputs with later counts. The receiver already
        // holds these bytes, so they are recorded here and not given again.
        forgetTheFuture();
        for (const uint8_t byte : arrived_) {
            inputs_.push_back({now_, byte});
            ++inputCursor_;
            bytes_ += sizeof(RecordedInput);
        }
        arrived_.clear();
    } else if (inThePast()) {
        arrive(m, port);
    }
    end_ = std::max(end_, now_);
    const Snapshot* last = latestAtOrBefore(now_);
    if (last == nullptr || now_ - last->count >= bounds_.snapshotInterval) {
        if (snapshotAt(position()) == nullptr) takeSnapshot(m, port.get());
    }
}

void RunHistory::sync(const Machine& m, const PortCounters& port) {
    if (snapshots_.empty()) {
        end_ = now_;
        // An image from markStart is kept as it is: edits made since then show up as the
        // difference between it and the first snapshot.
        if (!start_) {
            start_ = std::make_unique<MachineImage>();
            captureConsistent(*start_, m, false);
        }
        bytes_ += start_->bytes();
    } else if (settledAs(m, settled_) && port == settledPort_) {
        return;
    } else {
        // The machine was changed outside the record, so what was recorded ahead no longer follows
        // from this state.
        forgetTheFuture();
    }
    takeSnapshot(m, port);
    // Remembering the new state makes a second sync with no change in between return early.
    captureConsistent(settled_, m, false);
    settledPort_ = port;
}

void RunHistory::settle(const Machine& m, const PortCounters& port, bool unrecordedChange) {
    if (snapshots_.empty()) return;
    captureConsistent(settled_, m, false);
    settledPort_ = port;
    if (unrecordedChange) {
        // The new snapshot carries the result of what a rerun could not reproduce, and arrive
        // applies it when a rerun comes to this count.
        forgetTheFuture();
        takeSnapshot(m, port);
    }
}

RunResult RunHistory::runPieces(Machine& m, PortCounterRefs port, const RunLimits& limits, const PieceRun& piece,
                                bool countFirst) {
    uint64_t total = 0;
    for (;;) {
        uint64_t length = toNextEvent();
        // A limit of 0 means no limit, and the events alone then decide the length of the pieces.
        if (limits.maxInstructions != 0) length = std::min(length, limits.maxInstructions - total);
        // A piece tells the stops of its last instruction before its count.
        const RunLimits pieceLimits{length, limits.breakpoints, limits.stopOnSelfLoop, CountTest::Last};
        const RunResult r = piece ? piece(m, pieceLimits) : runLoop(m, pieceLimits);
        total += r.executed;
        // Has to be read before advance, which empties arrived_. Such a stop was raised to get the
        // input recorded at its exact count, so the run continues.
        const bool paused = r.stop == RunStop::UserStop && !arrived_.empty();
        advance(m, port, r.executed);
        if (paused) continue;
        // The count comes first in the order of the stops.
        const bool countReached = total == limits.maxInstructions && r.executed == length;
        // With a limit of 100 and a breakpoint met by the 100th instruction, countFirst gives
        // Count, and without it the breakpoint is told. An undefined opcode or a user stop is told
        // in both cases.
        if (countReached && (r.stop == RunStop::Count ||
                             (countFirst && r.stop != RunStop::UndefinedOpcode && r.stop != RunStop::UserStop))) {
            return {RunStop::Count, total};
        }
        // The piece ended at a recorded event or a due snapshot, not at the caller's limit.
        if (r.stop == RunStop::Count) continue;
        return {r.stop, total};
    }
}

RunResult RunHistory::run(Machine& m, PortCounterRefs port, const RunLimits& limits, const PieceRun& piece) {
    RunResult result{RunStop::UserStop, 0};
    // Snapshots taken while this is set build PSW from the live flags.
    inRun_ = true;
    callOnOwnStack(runStackBytes, [&] { result = runPieces(m, port, limits, piece); });
    inRun_ = false;
    return result;
}

void RunHistory::stepped(Machine& m, PortCounterRefs port, uint64_t executed) {
    if (snapshots_.empty()) return;
    advance(m, port, executed);
}

// arrive follows the restore so that the inputs and changes recorded at the snapshot's own count
// are in place before the first instruction.
void RunHistory::startFrom(Machine& m, PortCounterRefs port, const Snapshot& s) {
    restore(m, port, s);
    arrive(m, port);
}

void RunHistory::moveTo(Machine& m, PortCounterRefs port, uint64_t target) {
    if (snapshots_.empty()) return;
    // The clamp guarantees a snapshot at or before target, so the pointer below is not null. The
    // upper end is the furthest recorded count, which allows moving forward again after going
    // back.
    target = std::clamp(target, oldest(), std::max(now_, end_));
    {
        const SetAside aside(m, port);
        startFrom(m, port, *latestAtOrBefore(target));
        // Also keeps a length of 0, which would mean no limit, from reaching runPieces. With
        // snapshots at 0 and 8388608 and target 9000000, the second is restored and 611392
        // instructions are run.
        if (now_ < target) {
            inRun_ = true;
            callOnOwnStack(runStackBytes, [&] {
                beginRun(m);
                runPieces(m, port, RunLimits{target - now_, {}, false}, {});
                endRun(m);
            });
            inRun_ = false;
        }
    }
    // A snapshot taken in a timed run holds the timers as last brought up to
    // date; between runs they stand at the machine's cycle, as every run leaves them.
    if (m.timed.on) syncTimers(m, m.timed.cycles);
    // The position reached becomes the settled state, so the next sync does not take the move for
    // a change by hand and drop the future.
    captureConsistent(settled_, m, false);
    settledPort_ = port.get();
}

std::optional<RunStop> RunHistory::backToBreakpoint(Machine& m, PortCounterRefs port,
                                                    std::span<const uint16_t> breakpoints, const PieceRun& piece,
                                                    const SearchProgress& progress) {
    if (snapshots_.empty() || now_ <= oldest()) return std::nullopt;
    const uint64_t origin = now_;
    const uint64_t originInputs = inputCursor_;
    const PortCounters originPort = port.get();
    MachineImage saved;
    captureConsistent(saved, m, false);
    // The search ends one short of the present count, so a stop at the place where the machine
    // already stands is not found again.
    const uint64_t last = origin - 1;
    std::optional<uint64_t> found;
    RunStop foundStop = RunStop::Breakpoint;
    SearchReports reports(progress, bounds_.searchReport);
    {
        const SetAside aside(m, port);
        inRun_ = true;
        callOnOwnStack(runStackBytes, [&] {
            const std::size_t top = countAtOrBefore(last) - 1;
            // Newest segment first. With snapshots at 0, 100 and 200 and the machine at 250, the
            // segments are 200 to 249, 100 to 200 and 0 to 100; the first one with a stop ends the
            // search.
            for (std::size_t k = top + 1; k-- > 0 && !found && !reports.ended();) {
                const uint64_t segmentEnd =
                    k + 1 < snapshots_.size() && snapshots_[k + 1].count <= last ? snapshots_[k + 1].count : last;
                startFrom(m, port, snapshots_[k]);
                beginRun(m);
                while (now_ < segmentEnd) {
                    const uint64_t from = now_;
                    const uint64_t length = std::min(segmentEnd - now_, reports.untilNext());
                    // countFirst is false so that a stop on the last instruction of a piece is
                    // seen. Without that, one falling on a segment's end or a report's count would
                    // be lost.
                    const RunResult r = runPieces(m, port, RunLimits{length, breakpoints, false}, piece, false);
                    if (r.stop == RunStop::Breakpoint || r.stop == RunStop::Watchpoint) {
                        // Overwritten by each later stop in the segment, so after the full segment
                        // it holds the last one. The search cannot leave at the first hit.
                        found = now_;
                        foundStop = r.stop;
                    } else if (r.stop != RunStop::Count) {
                        break;
                    }
                    if (!reports.ran(now_ - from)) break;
                }
                endRun(m);
            }
        });
        inRun_ = false;
    }
    // Checked before found: a segment cut short may have had a later stop, so its hit is dropped
    // and the machine, count, inputs and port go back to where they were.
    if (reports.ended()) {
        restoreMachine(m, saved);
        now_ = origin;
        inputCursor_ = originInputs;
        port.set(originPort);
        return RunStop::UserStop;
    }
    // The search leaves the machine at a segment's end, so the state at the stop is built afresh,
    // or the oldest one when there was no stop.
    moveTo(m, port, found.value_or(oldest()));
    if (!found) return std::nullopt;
    return foundStop;
}

LastWrite RunHistory::lastWriter(Machine& m, PortCounterRefs port, MemorySpace space, uint16_t address,
                                 uint64_t within, const SearchProgress& progress) {
    LastWrite answer;
    if (snapshots_.empty()) return answer;
    const uint64_t origin = now_;
    const uint64_t originInputs = inputCursor_;
    const PortCounters originPort = port.get();
    MachineImage saved;
    captureConsistent(saved, m, false);
    SearchReports reports(progress, bounds_.searchReport);
    {
        const SetAside aside(m, port);
        inRun_ = true;
        const std::size_t top = countAtOrBefore(origin) - 1;
        for (std::size_t k = top + 1; k-- > 0;) {
            const Snapshot& from = snapshots_[k];
            const uint64_t segmentEnd = k == top ? origin : snapshots_[k + 1].count;
            // restore is used without arrive, since arrive would also apply changes recorded at
            // this count and hide them from the comparison with the next snapshot.
            restore(m, port, from);
            uint8_t valueAtEnd = readMemoryByte(m, space, address);
            std::optional<LastWrite> written;
            WriteWatch watch(space, address, m.overlapped());
            // Two snapshots at one count make an empty segment: nothing is run, and the values on
            // either side are compared directly.
            if (from.count < segmentEnd) {
                // The inputs at the first count; the snapshots after them are the next segments'.
                while (inputCursor_ < inputEnd() && inputs_[inputCursor_ - inputBase_].count == now_) {
                    giveToReceiver(m, port, inputs_[inputCursor_ - inputBase_].byte);
                    ++inputCursor_;
                }
                beginRun(m);
                while (now_ < segmentEnd) {
                    // Pieces end at recorded inputs as well as at the segment's end and the next
                    // report, so each input is given at its own count.
                    const uint64_t piece = std::min({toNextEvent(), segmentEnd - now_, reports.untilNext()});
                    for (uint64_t i = 0; i < piece; ++i) {
                        // Read before the step, which moves pc on to the next instruction.
                        const uint16_t start = m.cpu.pc;
                        watch.wrote = false;
                        if (stepObserved(m, watch) != StepOutcome::Executed) break;
                        // Later writes replace earlier ones, leaving the segment's last. At now_ =
                        // 100 and i = 4 the count is 104: that many instructions came before the
                        // writer.
                        if (watch.wrote) written = LastWrite{LastWrite::Kind::Instruction, now_ + i, start, 0};
                    }
                    now_ += piece;
                    while (inputCursor_ < inputEnd() && inputs_[inputCursor_ - inputBase_].count == now_) {
                        giveToReceiver(m, port, inputs_[inputCursor_ - inputBase_].byte);
                        ++inputCursor_;
                    }
                    if (!reports.ran(piece)) break;
                }
                endRun(m);
                valueAtEnd = readMemoryByte(m, space, address);
            }
            // From here the answers are tried from latest to earliest: a change by hand at the
            // segment's end comes after any write inside it, and a change before the record began
            // comes last.
            if (reports.ended()) {
                answer = LastWrite{LastWrite::Kind::Ended, 0, 0, reports.ranAgain()};
                break;
            }
            // A later snapshot that holds another value: changed by hand there.
            if (k < top && imageByte(snapshots_[k + 1].image, space, address) != valueAtEnd) {
                answer = LastWrite{LastWrite::Kind::ByHand, snapshots_[k + 1].count, 0, 0};
                break;
            }
            if (written) {
                answer = *written;
                break;
            }
            // Changed by hand before the first instruction the record holds.
            if (k == 0 && start_ && imageByte(*start_, space, address) != imageByte(from.image, space, address)) {
                answer = LastWrite{LastWrite::Kind::ByHand, from.count, 0, 0};
                break;
            }
            answer.searched = origin - from.count;
            if (answer.searched >= within) break;
        }
        inRun_ = false;
    }
    // The search has overwritten the machine, the position and the port counts; all are put back
    // after the real port and hooks have returned at the end of the block above.
    restoreMachine(m, saved);
    now_ = origin;
    inputCursor_ = originInputs;
    port.set(originPort);
    return answer;
}

}  // namespace tarno

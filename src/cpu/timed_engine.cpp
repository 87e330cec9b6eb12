#include "cpu/timed_engine.h"

#include <algorithm>
#include <array>

#include "cpu/addressing.h"
#include "cpu/interrupt_sources.h"
#include "cpu/peripherals.h"
#include "cpu/sfr_addresses.h"

namespace tarno {
namespace {

namespace bits {
// TCON
constexpr uint8_t TR1 = 0x40, TR0 = 0x10, IT1 = 0x04, IT0 = 0x01;
// T2CON
constexpr uint8_t RCLK = 0x20, TCLK = 0x10, EXEN2 = 0x08, TR2 = 0x04, CT2 = 0x02, CPRL2 = 0x01;
// IE
constexpr uint8_t EA = 0x80;
// SCON
constexpr uint8_t REN = 0x10, RB8 = 0x04;
// PCON
constexpr uint8_t SMOD = 0x80;
}  // namespace bits

// The sampled input pins (TimedState::sampled).
namespace pin {
constexpr uint8_t INT0 = 0x01, INT1 = 0x02, T0 = 0x04, T1 = 0x08, T2 = 0x10, T2EX = 0x20;
}

// The six sources in polling order within a level, and their flags' places (interrupt_sources.h).
using Source = PolledSource;
constexpr const auto& sources = polledSources;

uint8_t& reg(Machine& m, uint8_t address) { return m.sfr.at(address); }
uint8_t reg(const Machine& m, uint8_t address) { return m.sfr.at(address); }

bool flagSet(const Machine& m, RequestFlag flag) {
    const InterruptRequest& place = interruptRequest(flag);
    return (reg(m, place.flagAddress) & place.flagMask) != 0;
}

// A hardware setting of a flag in the given cycle; a flag already set keeps its first cycle.
void raise(Machine& m, RequestFlag flag, uint64_t cycle) {
    const InterruptRequest& place = interruptRequest(flag);
    uint8_t& byte = reg(m, place.flagAddress);
    uint64_t& since = m.timed.requestSince[static_cast<std::size_t>(flag)];
    if ((byte & place.flagMask) == 0 || since == never) since = cycle;
    byte |= place.flagMask;
}

void lower(Machine& m, RequestFlag flag) {
    const InterruptRequest& place = interruptRequest(flag);
    reg(m, place.flagAddress) &= static_cast<uint8_t>(~place.flagMask);
    m.timed.requestSince[static_cast<std::size_t>(flag)] = never;
}

// A counter of the given modulus from value, reloaded from reload at each
// overflow, after n counts: the value, how many overflows, and at which count
// (1-based) the first came.
struct Counted {
    uint32_t value;
    uint64_t overflows;
    uint64_t firstAt;
};
Counted countUp(uint32_t value, uint32_t reload, uint32_t modulus, uint64_t n) {
    const uint64_t toFirst = modulus - value;
    if (n < toFirst) return {static_cast<uint32_t>(value + n), 0, 0};
    const uint64_t period = modulus - reload;
    const uint64_t after = n - toFirst;
    return {static_cast<uint32_t>(reload + after % period), 1 + after / period, toFirst};
}

unsigned timer0Mode(const Machine& m) { return reg(m, sfr::TMOD) & 0x03; }
unsigned timer1Mode(const Machine& m) { return (reg(m, sfr::TMOD) >> 4) & 0x03; }
bool timer0Counts(const Machine& m) { return (reg(m, sfr::TMOD) & 0x04) != 0; }
bool timer1Counts(const Machine& m) { return (reg(m, sfr::TMOD) & 0x40) != 0; }
bool timer2Baud(const Machine& m) { return (reg(m, sfr::T2CON) & (bits::RCLK | bits::TCLK)) != 0; }

bool timer0Runs(const Machine& m) {
    const bool gate = (reg(m, sfr::TMOD) & 0x08) != 0;
    return (reg(m, sfr::TCON) & bits::TR0) != 0 && (!gate || pinLevel(m, 3, 2));
}
// TH0 as Timer 0's second half in mode 3: machine cycles under TR1.
bool timer0HighRuns(const Machine& m) { return timer0Mode(m) == 3 && (reg(m, sfr::TCON) & bits::TR1) != 0; }
// With Timer 0 in mode 3 Timer 1 has lost TR1 to it and runs unless in mode 3 itself.
bool timer1Runs(const Machine& m) {
    if (timer1Mode(m) == 3) return false;
    const bool gate = (reg(m, sfr::TMOD) & 0x80) != 0;
    const bool on = timer0Mode(m) == 3 || (reg(m, sfr::TCON) & bits::TR1) != 0;
    return on && (!gate || pinLevel(m, 3, 3));
}
bool timer1RaisesFlag(const Machine& m) { return timer0Mode(m) != 3; }
bool timer2Runs(const Machine& m) { return (reg(m, sfr::T2CON) & bits::TR2) != 0; }
bool timer2Counts(const Machine& m) { return (reg(m, sfr::T2CON) & bits::CT2) != 0; }

// Timer 0 or 1 (modes 0-2, and Timer 0's TL0 in mode 3) by n counts; gives
// the first overflow's count (0: none) and the number of overflows.
struct Advanced {
    uint64_t firstAt;
    uint64_t overflows;
};
Advanced advanceTimer(Machine& m, uint8_t lowAddress, uint8_t highAddress, unsigned mode, uint64_t n) {
    uint8_t& low = reg(m, lowAddress);
    uint8_t& high = reg(m, highAddress);
    switch (mode) {
    case 0: {
        // TLx bits 4-0 are a prescaler into all of THx; its upper bits are
        // left alone until the prescaler wraps, which clears them.
        const uint32_t value = (static_cast<uint32_t>(high) << 5) | (low & 0x1F);
        const Counted c = countUp(value, 0, 0x2000, n);
        const bool wrapped = (low & 0x1F) + n >= 32;
        high = static_cast<uint8_t>(c.value >> 5);
        low = wrapped ? static_cast<uint8_t>(c.value & 0x1F) : static_cast<uint8_t>((low & 0xE0) | (c.value & 0x1F));
        return {c.firstAt, c.overflows};
    }
    case 1: {
        const Counted c = countUp((static_cast<uint32_t>(high) << 8) | low, 0, 0x10000, n);
        high = static_cast<uint8_t>(c.value >> 8);
        low = static_cast<uint8_t>(c.value);
        return {c.firstAt, c.overflows};
    }
    case 2: {
        const Counted c = countUp(low, high, 0x100, n);
        low = static_cast<uint8_t>(c.value);
        return {c.firstAt, c.overflows};
    }
    default: {
        const Counted c = countUp(low, 0, 0x100, n);
        low = static_cast<uint8_t>(c.value);
        return {c.firstAt, c.overflows};
    }
    }
}

// Counts before the next overflow of Timer 0 or 1 in its mode.
uint64_t countsToOverflow(const Machine& m, uint8_t lowAddress, uint8_t highAddress, unsigned mode) {
    const uint8_t low = reg(m, lowAddress);
    const uint8_t high = reg(m, highAddress);
    switch (mode) {
    case 0: return 0x2000 - ((static_cast<uint32_t>(high) << 5) | (low & 0x1F));
    case 1: return 0x10000 - ((static_cast<uint32_t>(high) << 8) | low);
    default: return 0x100 - low;
    }
}
// Counts between two overflows once the first has come.
uint64_t countsPerOverflow(const Machine& m, uint8_t highAddress, unsigned mode) {
    switch (mode) {
    case 0: return 0x2000;
    case 1: return 0x10000;
    case 2: return 0x100 - reg(m, highAddress);
    default: return 0x100;
    }
}

uint16_t rcap2(const Machine& m) {
    return static_cast<uint16_t>((reg(m, sfr::RCAP2H) << 8) | reg(m, sfr::RCAP2L));
}
uint32_t timer2Value(const Machine& m) { return (static_cast<uint32_t>(reg(m, sfr::TH2)) << 8) | reg(m, sfr::TL2); }
void setTimer2(Machine& m, uint32_t value) {
    reg(m, sfr::TH2) = static_cast<uint8_t>(value >> 8);
    reg(m, sfr::TL2) = static_cast<uint8_t>(value);
}
// Timer 2 reloads from RCAP2 but in capture mode (outside baud-rate mode).
uint32_t timer2Reload(const Machine& m) {
    const bool capture = !timer2Baud(m) && (reg(m, sfr::T2CON) & bits::CPRL2) != 0;
    return capture ? 0 : rcap2(m);
}

// Timer 2 by n counts whose first comes in cycle base + 1 (counts in cycles)
// or in state 6 * base + 1 (states, in baud-rate mode).
void advanceTimer2(Machine& m, uint64_t n, uint64_t base, bool inStates) {
    const Counted c = countUp(timer2Value(m), timer2Reload(m), 0x10000, n);
    setTimer2(m, c.value);
    if (c.overflows == 0) return;
    if (timer2Baud(m)) {
        m.timed.timer2Overflows += c.overflows;
    } else {
        const uint64_t first = inStates ? (6 * base + c.firstAt + 5) / 6 : base + c.firstAt;
        raise(m, RequestFlag::TF2, first);
    }
}

void timer1Overflowed(Machine& m, uint64_t overflows, uint64_t cycle) {
    m.timed.timer1Overflows += overflows;
    if (timer1RaisesFlag(m)) raise(m, RequestFlag::TF1, cycle);
}

// One count from a falling edge on a counter input, in the given cycle.
void countTimer0Edge(Machine& m, uint64_t cycle) {
    if (!timer0Counts(m) || !timer0Runs(m)) return;
    const Advanced a = advanceTimer(m, sfr::TL0, sfr::TH0, timer0Mode(m), 1);
    if (a.overflows != 0) raise(m, RequestFlag::TF0, cycle);
}
void countTimer1Edge(Machine& m, uint64_t cycle) {
    if (!timer1Counts(m) || !timer1Runs(m)) return;
    const Advanced a = advanceTimer(m, sfr::TL1, sfr::TH1, timer1Mode(m), 1);
    if (a.overflows != 0) timer1Overflowed(m, a.overflows, cycle);
}

// The input pins now, for edges against the last sample.
uint8_t samplePins(const Machine& m) {
    uint8_t s = 0;
    if (pinLevel(m, 3, 2)) s |= pin::INT0;
    if (pinLevel(m, 3, 3)) s |= pin::INT1;
    if (pinLevel(m, 3, 4)) s |= pin::T0;
    if (pinLevel(m, 3, 5)) s |= pin::T1;
    if (pinLevel(m, 1, 0)) s |= pin::T2;
    if (pinLevel(m, 1, 1)) s |= pin::T2EX;
    return s;
}

void takePinSamples(Machine& m, uint64_t cycle) {
    const uint8_t now = samplePins(m);
    const uint8_t falling = static_cast<uint8_t>(m.timed.sampled & ~now);
    m.timed.sampled = now;
    const uint8_t tcon = reg(m, sfr::TCON);
    if ((falling & pin::INT0) && (tcon & bits::IT0)) raise(m, RequestFlag::IE0, cycle);
    if ((falling & pin::INT1) && (tcon & bits::IT1)) raise(m, RequestFlag::IE1, cycle);
    if (falling & pin::T0) countTimer0Edge(m, cycle);
    if (falling & pin::T1) countTimer1Edge(m, cycle);
    const uint8_t t2con = reg(m, sfr::T2CON);
    if ((falling & pin::T2) && timer2Counts(m) && timer2Runs(m)) advanceTimer2(m, 1, cycle - 1, false);
    if ((falling & pin::T2EX) && (t2con & bits::EXEN2)) {
        if (!timer2Baud(m)) {
            if (t2con & bits::CPRL2) {
                reg(m, sfr::RCAP2H) = reg(m, sfr::TH2);
                reg(m, sfr::RCAP2L) = reg(m, sfr::TL2);
            } else {
                setTimer2(m, rcap2(m));
            }
        }
        raise(m, RequestFlag::EXF2, cycle);
    }
}

// Level-triggered external interrupts follow their pins.
void followLevels(Machine& m, uint64_t cycle) {
    const uint8_t tcon = reg(m, sfr::TCON);
    if ((tcon & bits::IT0) == 0) {
        if (pinLevel(m, 3, 2)) lower(m, RequestFlag::IE0); else raise(m, RequestFlag::IE0, cycle);
    }
    if ((tcon & bits::IT1) == 0) {
        if (pinLevel(m, 3, 3)) lower(m, RequestFlag::IE1); else raise(m, RequestFlag::IE1, cycle);
    }
}

// ---- the serial line ----

unsigned serialMode(const Machine& m) { return reg(m, sfr::SCON) >> 6; }
bool smod(const Machine& m) { return (reg(m, sfr::PCON) & bits::SMOD) != 0; }

// The cycle in which the j-th overflow (1-based) from now of the baud clock
// of modes 1 and 3 comes; never when that clock stands still. transmit
// picks TCLK, else RCLK.
uint64_t baudOverflowCycle(const Machine& m, bool transmit, uint64_t j) {
    const uint64_t now = m.timed.syncedAt;
    const bool useTimer2 = (reg(m, sfr::T2CON) & (transmit ? bits::TCLK : bits::RCLK)) != 0;
    if (useTimer2) {
        if (!timer2Runs(m) || timer2Counts(m)) return never;
        const uint64_t toFirst = 0x10000 - timer2Value(m);
        const uint64_t period = 0x10000 - rcap2(m);
        return now + (toFirst + (j - 1) * period + 5) / 6;
    }
    if (!timer1Runs(m) || timer1Counts(m)) return never;
    const unsigned mode = timer1Mode(m);
    return now + countsToOverflow(m, sfr::TL1, sfr::TH1, mode) + (j - 1) * countsPerOverflow(m, sfr::TH1, mode);
}

// Overflows of the baud clock of modes 1 and 3 per bit, and those so far.
uint64_t overflowsPerBit(const Machine& m, bool transmit) {
    if (reg(m, sfr::T2CON) & (transmit ? bits::TCLK : bits::RCLK)) return 16;
    return smod(m) ? 16 : 32;
}
uint64_t overflowsSoFar(const Machine& m, bool transmit) {
    if (reg(m, sfr::T2CON) & (transmit ? bits::TCLK : bits::RCLK)) return m.timed.timer2Overflows;
    return m.timed.timer1Overflows;
}

// The cycle in which the given bit boundary (counted from the first
// rollover of the bit clock after now, 0 being that rollover) comes.
uint64_t bitBoundaryCycle(const Machine& m, bool transmit, uint64_t boundary) {
    const uint64_t now = m.timed.syncedAt;
    switch (serialMode(m)) {
    case 0: return now + 1 + boundary;
    case 2: {
        const uint64_t statesPerBit = smod(m) ? 16 : 32;
        const uint64_t first = (6 * now / statesPerBit + 1) * statesPerBit;
        return (first + boundary * statesPerBit + 5) / 6;
    }
    default: {
        const uint64_t perBit = overflowsPerBit(m, transmit);
        const uint64_t sofar = overflowsSoFar(m, transmit);
        const uint64_t first = (sofar / perBit + 1) * perBit;
        return baudOverflowCycle(m, transmit, first + boundary * perBit - sofar);
    }
    }
}

// A byte written to SBUF: TI comes at the start of the stop bit (mode 0:
// the start of the tenth cycle after the write).
// A write while a frame is still going out does not put its end off: TI
// comes when the frame that was going out ends.
void startTransmit(Machine& m) {
    if (m.timed.transmitDoneAt != never) return;
    const unsigned mode = serialMode(m);
    m.timed.transmitDoneAt = mode == 0 ? m.timed.syncedAt + 9 : bitBoundaryCycle(m, true, mode == 1 ? 9 : 10);
}

bool lineIsSimulated(const Machine& m) { return m.serial == nullptr || m.serial->lineTimedBySimulation(); }

// How often a receiver without a bit clock looks whether it has one yet, in machine cycles.
constexpr uint64_t idleReceiverLook = 1024;

// The receiver: a frame takes its bit times; the byte lands halfway
// through the stop bit (mode 0: after 8 bits), and only into a free SBUF.
void serveReceiver(Machine& m) {
    TimedState& t = m.timed;
    const uint64_t now = t.syncedAt;
    if (t.receiving && t.receiveDoneAt <= now && (reg(m, sfr::SCON) & sfr::RI) == 0) {
        reg(m, sfr::SBUF) = t.receivedByte;
        if (serialMode(m) != 0) reg(m, sfr::SCON) |= bits::RB8;
        raise(m, RequestFlag::RI, t.receiveDoneAt);
        t.receiving = false;
    }
    const uint8_t scon = reg(m, sfr::SCON);
    if (t.receiving || (scon & bits::REN) == 0 || now < t.nextFrameAt || m.serial == nullptr || !lineIsSimulated(m))
        return;
    const unsigned mode = serialMode(m);
    if (mode == 0 && (scon & sfr::RI) != 0) return;
    const uint64_t frameBits = mode == 0 ? 8 : mode == 1 ? 10 : 11;
    // The bit time from two boundaries of the bit clock.
    const uint64_t b0 = bitBoundaryCycle(m, false, 0);
    const uint64_t b1 = bitBoundaryCycle(m, false, 1);
    if (b0 == never || b1 == never) {
        // No bit clock yet (the timer is often started after SCON is set): look again later.
        t.nextFrameAt = now + idleReceiverLook;
        return;
    }
    const uint64_t bit = std::max<uint64_t>(1, b1 - b0);
    uint8_t byte = 0;
    if (m.serial->timedReceive(byte)) {
        t.receiving = true;
        t.receivedByte = byte;
        t.receiveDoneAt = now + (mode == 0 ? 8 : (19 * bit + 1) / 2);
    }
    t.nextFrameAt = now + frameBits * bit;
}

// ---- interrupts ----

bool sourcePending(const Machine& m, const Source& s) {
    return flagSet(m, s.first) || flagSet(m, s.second);
}
uint64_t sourceSince(const Machine& m, const Source& s) {
    const auto since = [&](RequestFlag f) {
        return flagSet(m, f) ? m.timed.requestSince[static_cast<std::size_t>(f)] : never;
    };
    return std::min(since(s.first), since(s.second));
}
// 1 low, 2 high: the level's in-progress bit.
uint8_t levelOf(const Machine& m, const Source& s) { return (reg(m, sfr::IP) & s.enable) ? 2 : 1; }
// A request of this level may interrupt what is in progress.
bool mayPreempt(uint8_t inProgress, uint8_t level) { return level == 2 ? (inProgress & 2) == 0 : inProgress == 0; }

// The source to take if its samples allow, in the fixed order: high level first.
const Source* chooseSource(const Machine& m, bool requireSampled) {
    const uint8_t ie = reg(m, sfr::IE);
    if ((ie & bits::EA) == 0) return nullptr;
    const Source* chosen = nullptr;
    for (const Source& s : sources) {
        if ((ie & s.enable) == 0 || !sourcePending(m, s)) continue;
        const uint8_t level = levelOf(m, s);
        if (!mayPreempt(m.timed.inProgress, level)) continue;
        if (requireSampled && sourceSince(m, s) + 1 > m.timed.cycles) continue;
        if (chosen == nullptr || level > levelOf(m, *chosen)) chosen = &s;
    }
    return chosen;
}

// The first cycle of an enabled overflow whose flag is clear, or never.
uint64_t nextEnabledOverflow(const Machine& m) {
    const uint8_t ie = reg(m, sfr::IE);
    if ((ie & bits::EA) == 0) return never;
    const uint64_t now = m.timed.syncedAt;
    uint64_t at = never;
    const auto awaited = [&](RequestFlag f) { return (ie & interruptRequest(f).enable) != 0 && !flagSet(m, f); };
    if (awaited(RequestFlag::TF0) && timer0Runs(m) && !timer0Counts(m))
        at = std::min(at, now + countsToOverflow(m, sfr::TL0, sfr::TH0, timer0Mode(m)));
    if (awaited(RequestFlag::TF1)) {
        if (timer0HighRuns(m)) at = std::min<uint64_t>(at, now + 0x100 - reg(m, sfr::TH0));
        if (timer1RaisesFlag(m) && timer1Runs(m) && !timer1Counts(m))
            at = std::min(at, now + countsToOverflow(m, sfr::TL1, sfr::TH1, timer1Mode(m)));
    }
    if (awaited(RequestFlag::TF2) && timer2Runs(m) && !timer2Counts(m) && !timer2Baud(m))
        at = std::min<uint64_t>(at, now + 0x10000 - timer2Value(m));
    return at;
}

void computeNextEvent(Machine& m) {
    TimedState& t = m.timed;
    uint64_t at = nextEnabledOverflow(m);
    if (t.nextPinChange < t.pinSchedule.size()) at = std::min(at, t.pinSchedule[t.nextPinChange].cycle);
    at = std::min(at, t.transmitDoneAt);
    if (t.receiving) {
        if ((reg(m, sfr::SCON) & sfr::RI) == 0) at = std::min(at, t.receiveDoneAt);
    } else if ((reg(m, sfr::SCON) & bits::REN) != 0 && m.serial != nullptr && lineIsSimulated(m)) {
        at = std::min(at, t.nextFrameAt);
    }
    // A request that may be taken waits for the poll after the next instruction.
    if (chooseSource(m, false) != nullptr) at = std::min(at, t.cycles);
    t.nextEvent = at;
}

// Flags that software set or cleared since the last look get their cycle.
void stampFlags(Machine& m) {
    for (std::size_t i = 0; i < requestFlagCount; ++i) {
        const auto flag = static_cast<RequestFlag>(i);
        uint64_t& since = m.timed.requestSince[i];
        if (!flagSet(m, flag)) since = never;
        else if (since == never) since = m.timed.cycles;
    }
}

}  // namespace

void resetTimedState(TimedState& timed) {
    TimedState fresh;
    fresh.on = timed.on;
    fresh.xtalHz = timed.xtalHz;
    fresh.pinSchedule = std::move(timed.pinSchedule);
    timed = std::move(fresh);
}

void syncTimers(Machine& m, uint64_t to) {
    TimedState& t = m.timed;
    if (to <= t.syncedAt) return;
    const uint64_t base = t.syncedAt;
    const uint64_t n = to - base;
    if (timer0Runs(m) && !timer0Counts(m)) {
        const Advanced a = advanceTimer(m, sfr::TL0, sfr::TH0, timer0Mode(m), n);
        if (a.overflows != 0) raise(m, RequestFlag::TF0, base + a.firstAt);
    }
    if (timer0HighRuns(m)) {
        const Counted c = countUp(reg(m, sfr::TH0), 0, 0x100, n);
        reg(m, sfr::TH0) = static_cast<uint8_t>(c.value);
        if (c.overflows != 0) raise(m, RequestFlag::TF1, base + c.firstAt);
    }
    if (timer1Runs(m) && !timer1Counts(m)) {
        const Advanced a = advanceTimer(m, sfr::TL1, sfr::TH1, timer1Mode(m), n);
        if (a.overflows != 0) timer1Overflowed(m, a.overflows, base + a.firstAt);
    }
    if (timer2Runs(m) && !timer2Counts(m)) {
        const bool states = timer2Baud(m);
        advanceTimer2(m, states ? 6 * n : n, base, states);
    }
    t.syncedAt = to;
}

void settleTimed(Machine& m) {
    TimedState& t = m.timed;
    const uint64_t now = t.cycles;
    while (t.nextPinChange < t.pinSchedule.size() && t.pinSchedule[t.nextPinChange].cycle <= now) {
        const PinChange change = t.pinSchedule[t.nextPinChange++];
        const uint64_t at = std::max(change.cycle, t.syncedAt);
        syncTimers(m, at);
        uint8_t& drive = t.pinDrive[change.port];
        drive = withBit(drive, change.bit, change.level);
        takePinSamples(m, at);
        followLevels(m, at);
    }
    syncTimers(m, now);
    if (t.transmitDoneAt <= now) {
        raise(m, RequestFlag::TI, t.transmitDoneAt);
        t.transmitDoneAt = never;
    }
    serveReceiver(m);
    followLevels(m, now);
    stampFlags(m);
    computeNextEvent(m);
}

void timedRegisterWritten(Machine& m, uint8_t address, uint8_t before) {
    (void)before;
    switch (address) {
    case sfr::SBUF:
        // A device sets TI itself.
        if (lineIsSimulated(m)) startTransmit(m);
        break;
    case sfr::P1:
    case sfr::P3:
    case sfr::TCON: takePinSamples(m, m.timed.cycles); break;
    case sfr::SCON:
        // A receiver switched on (or a mode 0 RI cleared) looks for a byte at once.
        if ((before & bits::REN) == 0 || serialMode(m) == 0) m.timed.nextFrameAt = std::min(m.timed.nextFrameAt, m.timed.cycles);
        break;
    default: break;
    }
}

bool pollInterrupts(Machine& m, bool holdOff) {
    if (holdOff) return false;
    const Source* s = chooseSource(m, true);
    if (s == nullptr) return false;
    TimedState& t = m.timed;
    const uint8_t level = levelOf(m, *s);
    if (s->clearedWhenTaken) {
        const bool edge = s->first == RequestFlag::IE0   ? (reg(m, sfr::TCON) & bits::IT0) != 0
                          : s->first == RequestFlag::IE1 ? (reg(m, sfr::TCON) & bits::IT1) != 0
                                                         : true;
        if (edge) lower(m, s->first);
    }
    pushWord(m, m.cpu.pc);
    m.cpu.pc = s->vector;
    t.inProgress |= level;
    t.cycles += 2;
    ++t.interruptsTaken;
    return true;
}

void endInterrupt(Machine& m) {
    uint8_t& p = m.timed.inProgress;
    p = (p & 2) ? static_cast<uint8_t>(p & ~2) : 0;
}

bool interruptCanComeAgain(const Machine& m) {
    const uint8_t ie = reg(m, sfr::IE);
    if ((ie & bits::EA) == 0) return false;
    const TimedState& t = m.timed;
    const auto pinChangesAhead = [&](unsigned port, unsigned bit) {
        for (std::size_t i = t.nextPinChange; i < t.pinSchedule.size(); ++i)
            if (t.pinSchedule[i].port == port && t.pinSchedule[i].bit == bit) return true;
        return false;
    };
    const uint8_t tcon = reg(m, sfr::TCON);
    for (const Source& s : sources) {
        if ((ie & s.enable) == 0 || !mayPreempt(t.inProgress, levelOf(m, s))) continue;
        if (sourcePending(m, s)) return true;
        switch (s.first) {
        case RequestFlag::IE0: if (pinChangesAhead(3, 2) || (!(tcon & bits::IT0) && !pinLevel(m, 3, 2))) return true; break;
        case RequestFlag::IE1: if (pinChangesAhead(3, 3) || (!(tcon & bits::IT1) && !pinLevel(m, 3, 3))) return true; break;
        case RequestFlag::TF0:
            if (timer0Runs(m) && (!timer0Counts(m) || pinChangesAhead(3, 4))) return true;
            if (pinChangesAhead(3, 2)) return true;
            break;
        case RequestFlag::TF1:
            if (timer0HighRuns(m)) return true;
            if (timer1RaisesFlag(m) && timer1Runs(m) && (!timer1Counts(m) || pinChangesAhead(3, 5))) return true;
            if (pinChangesAhead(3, 3)) return true;
            break;
        case RequestFlag::RI:
            if (t.transmitDoneAt != never || t.receiving || (reg(m, sfr::SCON) & bits::REN)) return true;
            break;
        case RequestFlag::TF2:
            if (timer2Runs(m) && !timer2Baud(m) && (!timer2Counts(m) || pinChangesAhead(1, 0))) return true;
            if ((reg(m, sfr::T2CON) & bits::EXEN2) && pinChangesAhead(1, 1)) return true;
            break;
        default: break;
        }
    }
    return false;
}

bool timedChangeAhead(const Machine& m) {
    const TimedState& t = m.timed;
    return t.nextPinChange < t.pinSchedule.size() || t.transmitDoneAt != never || t.receiving;
}

void beginTimedRun(Machine& m) {
    TimedState& t = m.timed;
    syncTimers(m, t.cycles);
    t.sampled = samplePins(m);
    settleTimed(m);
}

void markInterruptInProgress(Machine& m, uint16_t vector) {
    for (const Source& s : sources)
        if (s.vector == vector) m.timed.inProgress |= levelOf(m, s);
}

double simulatedSeconds(const TimedState& timed) {
    return static_cast<double>(timed.cycles) * 12.0 / static_cast<double>(timed.xtalHz);
}

}  // namespace tarno

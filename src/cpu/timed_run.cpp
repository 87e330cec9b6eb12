// The timed loop. Between events it only counts each instruction's machine
// cycles; the timers are worked out when they are looked at. An
// instruction that addresses a timed SFR directly (the timers, TCON, TMOD,
// T2CON, RCAP2, SCON, SBUF, IE, IP, PCON, the ports) is the slow kind: the
// timers are brought up to date around it, port reads see the pins, and its
// writes are acted on. Events (an enabled overflow, TI, a received byte, a
// pin change, a request to poll) come from TimedState::nextEvent, worked out
// anew at every event and after every slow instruction.
#include "cpu/timed_run.h"

#include <algorithm>
#include <array>
#include <limits>

#include "cpu/operations.h"
#include "cpu/run_checks.h"
#include "cpu/running_core.h"
#include "cpu/timed_engine.h"

namespace tarno {
namespace {

// A direct operand of an opcode: where it stands among the instruction's
// bytes, whether it is a bit address, and whether the instruction writes it.
struct DirectOperand {
    uint8_t offset = 0;  // 0: none
    bool bit = false;
    bool written = false;
};
struct DirectOperands {
    std::array<DirectOperand, 2> operands{};
};

constexpr std::array<DirectOperands, 256> directOperandTable = [] {
    std::array<DirectOperands, 256> table{};
    for (unsigned opcode = 0; opcode < 256; ++opcode) {
        const std::string_view pattern = opcodeFacts(static_cast<uint8_t>(opcode)).pattern;
        const std::string_view mnemonic = patternMnemonic(pattern);
        const std::string_view operands = patternOperands(pattern);
        DirectOperands& entry = table[opcode];
        if (opcode == 0x85) {
            // MOV dir,dir: the source byte first.
            entry.operands[0] = {1, false, false};
            entry.operands[1] = {2, false, true};
            continue;
        }
        uint8_t offset = 1;
        std::size_t n = 0;
        for (std::size_t i = 0; i < operands.size(); ++i) {
            const char c = operands[i];
            if (c == 'd' || c == 'b') {
                const bool first = i == 0;
                bool written = false;
                if (c == 'd') {
                    written = mnemonic == "INC" || mnemonic == "DEC" || mnemonic == "DJNZ" || mnemonic == "POP" ||
                              mnemonic == "XCH" ||
                              (first && (mnemonic == "ORL" || mnemonic == "ANL" || mnemonic == "XRL" || mnemonic == "MOV"));
                } else {
                    written = mnemonic == "JBC" || mnemonic == "CPL" || mnemonic == "CLR" || mnemonic == "SETB" ||
                              (first && mnemonic == "MOV");
                }
                entry.operands[n++] = {offset, c == 'b', written};
            }
            if (c == 'm' || c == 'd' || c == 'b' || c == 'j' || c == 'a') ++offset;
            if (c == 'x') offset = static_cast<uint8_t>(offset + 2);
        }
    }
    return table;
}();

constexpr bool anyDirectOperand(uint8_t opcode) { return directOperandTable[opcode].operands[0].offset != 0; }

// The SFRs whose reads or writes timed mode must see.
constexpr std::array<bool, 256> timedAddresses = [] {
    std::array<bool, 256> table{};
    for (uint8_t a : {sfr::P0, sfr::PCON, sfr::TCON, sfr::TMOD, sfr::TL0, sfr::TL1, sfr::TH0, sfr::TH1, sfr::P1,
                      sfr::SCON, sfr::SBUF, sfr::P2, sfr::IE, sfr::P3, sfr::IP, sfr::T2CON, sfr::RCAP2L,
                      sfr::RCAP2H, sfr::TL2, sfr::TH2})
        table[a] = true;
    return table;
}();

constexpr bool isPort(uint8_t address) { return (address & 0x0F) == 0 && address >= 0x80 && address <= 0xB0; }
constexpr unsigned portIndex(uint8_t address) { return (address - 0x80) >> 4; }

// The SFR byte an operand addresses, or 0 for internal RAM.
inline uint8_t operandAddress(const DirectOperand& operand, uint8_t value) {
    if (operand.bit) return value >= 0x80 ? static_cast<uint8_t>(value & 0xF8) : 0;
    return value >= 0x80 ? value : 0;
}

struct Touch {
    std::array<uint8_t, 2> address{};  // 0: not a timed SFR
    std::array<bool, 2> written{};
    std::array<uint8_t, 2> before{};
    std::array<bool, 2> restoreLatch{};
    std::array<uint8_t, 2> latch{};
};

// The timed SFRs the instruction at pc (past its opcode) addresses; false when none.
bool findTouch(const RunningCore& core, uint8_t opcode, Touch& touch) {
    const uint16_t start = static_cast<uint16_t>(core.cpu.pc.address() - 1);
    bool any = false;
    for (std::size_t k = 0; k < 2; ++k) {
        const DirectOperand& operand = directOperandTable[opcode].operands[k];
        if (operand.offset == 0) break;
        const uint8_t value = (*core.program)[static_cast<uint16_t>(start + operand.offset)];
        const uint8_t address = operandAddress(operand, value);
        if (address == 0 || !timedAddresses[address]) continue;
        touch.address[k] = address;
        touch.written[k] = operand.written;
        any = true;
    }
    return any;
}

// The quick test the run makes before every instruction with a direct
// operand: whether any of them is a timed SFR.
template <uint8_t Opcode>
[[gnu::always_inline]] inline bool touchesTimedSfr(const RunningCore& core) {
    const uint16_t start = static_cast<uint16_t>(core.cpu.pc.address() - 1);
    bool any = false;
    for (const DirectOperand& operand : directOperandTable[Opcode].operands) {
        if (operand.offset == 0) break;
        const uint8_t value = (*core.program)[static_cast<uint16_t>(start + operand.offset)];
        // A bit below 80 is in internal RAM, whose bytes are never timed SFRs.
        any = any || timedAddresses[operand.bit ? (value & 0xF8) : value];
    }
    return any;
}

// Before the instruction: timers up to its end if it writes one of them
// (the write takes effect in its last cycle), else to its start; a port read
// that is not a read-modify-write sees the pins.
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

void afterTouching(Machine& m, uint8_t opcode, const Touch& touch) {
    for (std::size_t k = 0; k < 2; ++k) {
        if (touch.address[k] != 0 && touch.restoreLatch[k]) m.sfr.at(touch.address[k]) = touch.latch[k];
    }
    for (std::size_t k = 0; k < 2; ++k) {
        if (touch.address[k] != 0 && touch.written[k]) timedRegisterWritten(m, touch.address[k], touch.before[k]);
    }
    (void)opcode;
}

bool holdsInterruptsOff(uint8_t opcode, const Touch& touch) {
    if (opcode == 0x32) return true;
    for (std::size_t k = 0; k < 2; ++k)
        if (touch.written[k] && (touch.address[k] == sfr::IE || touch.address[k] == sfr::IP)) return true;
    return false;
}

// After the events due: vectoring if a request is taken, then the events
// its two cycles bring.
void serveEvents(Machine& m, bool holdOff) {
    settleTimed(m);
    if (pollInterrupts(m, holdOff)) settleTimed(m);
}

enum class Done { Executed, Undefined };

// One instruction with its cycles and what follows it. The registers are
// in core; the machine's copy is brought up to date around the calls.
[[gnu::always_inline]] inline Done timedInstruction(RunningCore& core, uint8_t opcode) {
    Machine& m = core.machine;
    Touch touch;
    const bool touches = anyDirectOperand(opcode) && findTouch(core, opcode, touch);
    if (touches) beforeTouching(m, opcode, touch);
    if (!op::executeInstruction(core, opcode)) return Done::Undefined;
    TimedState& t = m.timed;
    t.cycles += opcodeFacts(opcode).cycles;
    if (touches || opcode == 0x32) [[unlikely]] {
        core.store();
        if (touches) afterTouching(m, opcode, touch);
        if (opcode == 0x32) endInterrupt(m);
        serveEvents(m, holdsInterruptsOff(opcode, touch));
        core.reload();
    } else if (t.cycles >= t.nextEvent) [[unlikely]] {
        core.store();
        serveEvents(m, false);
        core.reload();
    }
    return Done::Executed;
}

void record(TraceBuffer& trace, uint16_t pc) {
    trace.entries[trace.next] = pc;
    trace.next = static_cast<uint16_t>((trace.next + 1) & (TraceBuffer::size - 1));
}

// Most jumps to itself skipped at once while waiting for an event, so that
// the key request is still served now and then.
constexpr uint64_t longestIdleSkip = 1u << 20;

}  // namespace

StepOutcome stepTimed(Machine& m) {
    RunningCore core(m);
    const bool served = m.keyRequest.load(std::memory_order_relaxed);
    if (!keyServiceGoesOn(core)) return StepOutcome::UserStop;
    if (served) {
        // The poll may have handed the receiver a key: settled now, as the run does.
        core.store();
        settleTimed(m);
        core.reload();
    }
    record(m.trace, core.cpu.pc.address());
    const uint8_t opcode = fetchByte(core);
    const Done done = timedInstruction(core, opcode);
    core.store();
    return done == Done::Executed ? StepOutcome::Executed : StepOutcome::UndefinedOpcode;
}

// The run is threaded code, like the untimed loop (run_loop.cpp): a handler
// for each opcode, each ending in a dispatch of its own, so that the host's
// branch predictor learns each opcode's successor. The cycle count and the
// next event stay in host registers; the machine's copies are brought up to
// date around every call out of the loop's fast path.
namespace {

template <uint8_t Opcode>
[[gnu::always_inline]] inline bool executeOpcode(RunningCore& core) {
    return op::executeInstruction(core, Opcode);
}

}  // namespace

#define TARNO_TIMED_NEXT()                                                                       \
    do {                                                                                         \
        if (executed >= limit || (anyBreakpoint && breakpoints.has(core.cpu.pc.address())))      \
            [[unlikely]] goto limitsReached;                                                     \
        if (m.keyRequest.load(std::memory_order_relaxed)) [[unlikely]] goto keyService;          \
        start = core.cpu.pc.address();                                                           \
        trace.entries[traceNext] = start;                                                        \
        traceNext = static_cast<uint16_t>((traceNext + 1) & (TraceBuffer::size - 1));            \
        current = fetchByte(core);                                                               \
        goto* handlers[current];                                                                 \
    } while (false)

#define TARNO_TIMED_HANDLER(code)                                                                \
    timed_##code : {                                                                             \
        constexpr uint8_t opcode = 0x##code;                                                     \
        [[maybe_unused]] bool touches = false;                                                   \
        if constexpr (anyDirectOperand(opcode)) {                                                \
            if (touchesTimedSfr<opcode>(core)) [[unlikely]] {                                    \
                touch = Touch{};                                                                 \
                touches = findTouch(core, opcode, touch);                                        \
                t.cycles = cycles;                                                               \
                beforeTouching(m, opcode, touch);                                                \
            }                                                                                    \
        }                                                                                        \
        if (!executeOpcode<opcode>(core)) goto undefinedOpcode;                                  \
        cycles += opcodeFacts(opcode).cycles;                                                    \
        ++executed;                                                                              \
        if constexpr (anyDirectOperand(opcode) || opcode == 0x32) {                              \
            if (touches || opcode == 0x32) [[unlikely]] goto touched;                            \
        }                                                                                        \
        if (cycles >= nextEvent) [[unlikely]] goto event;                                        \
        if constexpr (isJumpToSelf(opcode)) {                                                    \
            if (core.cpu.pc.address() == start) [[unlikely]] goto selfLoop;                      \
        }                                                                                        \
        TARNO_TIMED_NEXT();                                                                      \
    }

#define TARNO_TIMED_ROW(high)                                                                    \
    TARNO_TIMED_HANDLER(high##0) TARNO_TIMED_HANDLER(high##1) TARNO_TIMED_HANDLER(high##2)       \
    TARNO_TIMED_HANDLER(high##3) TARNO_TIMED_HANDLER(high##4) TARNO_TIMED_HANDLER(high##5)       \
    TARNO_TIMED_HANDLER(high##6) TARNO_TIMED_HANDLER(high##7) TARNO_TIMED_HANDLER(high##8)       \
    TARNO_TIMED_HANDLER(high##9) TARNO_TIMED_HANDLER(high##A) TARNO_TIMED_HANDLER(high##B)       \
    TARNO_TIMED_HANDLER(high##C) TARNO_TIMED_HANDLER(high##D) TARNO_TIMED_HANDLER(high##E)       \
    TARNO_TIMED_HANDLER(high##F)

#define TARNO_TIMED_LABELS(high)                                                                 \
    &&timed_##high##0, &&timed_##high##1, &&timed_##high##2, &&timed_##high##3,                  \
    &&timed_##high##4, &&timed_##high##5, &&timed_##high##6, &&timed_##high##7,                  \
    &&timed_##high##8, &&timed_##high##9, &&timed_##high##A, &&timed_##high##B,                  \
    &&timed_##high##C, &&timed_##high##D, &&timed_##high##E, &&timed_##high##F

RunResult runTimed(Machine& m, const RunLimits& limits) {
    static constexpr const void* handlers[256] = {
        TARNO_TIMED_LABELS(0), TARNO_TIMED_LABELS(1), TARNO_TIMED_LABELS(2), TARNO_TIMED_LABELS(3),
        TARNO_TIMED_LABELS(4), TARNO_TIMED_LABELS(5), TARNO_TIMED_LABELS(6), TARNO_TIMED_LABELS(7),
        TARNO_TIMED_LABELS(8), TARNO_TIMED_LABELS(9), TARNO_TIMED_LABELS(A), TARNO_TIMED_LABELS(B),
        TARNO_TIMED_LABELS(C), TARNO_TIMED_LABELS(D), TARNO_TIMED_LABELS(E), TARNO_TIMED_LABELS(F)};

    RunningCore core(m);
    TimedState& t = m.timed;
    TraceBuffer& trace = m.trace;
    const BreakpointMarks breakpoints(limits.breakpoints);
    const bool anyBreakpoint = !limits.breakpoints.empty();
    const uint64_t limit =
        limits.maxInstructions != 0 ? limits.maxInstructions : std::numeric_limits<uint64_t>::max();
    uint64_t executed = 0;
    uint64_t cycles = t.cycles;
    uint64_t nextEvent = t.nextEvent;
    // The trace ring's index, handed back at the stop and before the key poll.
    uint16_t traceNext = trace.next;
    uint16_t start = 0;
    uint8_t current = 0;
    Touch touch;
    RunStop stop = RunStop::UserStop;
    bool jumpedToItself = false;

    // Before the first instruction only the key request is looked at.
    goto keyService;

    TARNO_TIMED_ROW(0) TARNO_TIMED_ROW(1) TARNO_TIMED_ROW(2) TARNO_TIMED_ROW(3)
    TARNO_TIMED_ROW(4) TARNO_TIMED_ROW(5) TARNO_TIMED_ROW(6) TARNO_TIMED_ROW(7)
    TARNO_TIMED_ROW(8) TARNO_TIMED_ROW(9) TARNO_TIMED_ROW(A) TARNO_TIMED_ROW(B)
    TARNO_TIMED_ROW(C) TARNO_TIMED_ROW(D) TARNO_TIMED_ROW(E) TARNO_TIMED_ROW(F)

touched:
    t.cycles = cycles;
    core.store();
    afterTouching(m, current, touch);
    if (current == 0x32) endInterrupt(m);
    serveEvents(m, holdsInterruptsOff(current, touch));
    // RETI comes here without a touch of its own: the record must not carry
    // the last instruction's writes into it.
    touch = Touch{};
    core.reload();
    cycles = t.cycles;
    nextEvent = t.nextEvent;
    // Neither an instruction with a timed operand nor RETI jumps to itself.
    TARNO_TIMED_NEXT();

event:
    // Decided before the events: vectoring can put the pc on the jump's own
    // address (an LJMP at a vector), which is no jump to itself.
    jumpedToItself = isJumpToSelf(current) && core.cpu.pc.address() == start;
    t.cycles = cycles;
    core.store();
    serveEvents(m, false);
    core.reload();
    cycles = t.cycles;
    nextEvent = t.nextEvent;
    if (!(jumpedToItself && core.cpu.pc.address() == start)) TARNO_TIMED_NEXT();
selfLoop:
    if (limits.stopOnSelfLoop) {
        t.cycles = cycles;
        core.store();
        if (!interruptCanComeAgain(m)) {
            stopAfterInstruction({executed >= limit, breakpoints.has(start), true}, stop);
            goto stopped;
        }
    }
    // A breakpoint on the jump stops the run after its next round, like any
    // other. A key request the event call-out raised (a frame starting, a
    // byte taken) is served before the next round, as after any call-out:
    // the rounds are skipped only once it has been.
    if (nextEvent > cycles && executed < limit && !(anyBreakpoint && breakpoints.has(start)) &&
        !m.keyRequest.load(std::memory_order_relaxed)) {
        // Round the loop until the instruction at whose end the event is due.
        const uint64_t each = opcodeFacts(current).cycles;
        const uint64_t rounds = nextEvent == never ? longestIdleSkip : (nextEvent - cycles + each - 1) / each;
        const uint64_t skipped = std::min({rounds - 1, longestIdleSkip, limit - executed - 1});
        cycles += skipped * each;
        executed += skipped;
        // The ring ends as if every round were recorded: past a whole ring of
        // them each entry is this jump, and the index has still gone round.
        for (uint64_t i = 0; i < std::min<uint64_t>(skipped, TraceBuffer::size); ++i)
            trace.entries[(traceNext + i) & (TraceBuffer::size - 1)] = start;
        traceNext = static_cast<uint16_t>((traceNext + skipped) & (TraceBuffer::size - 1));
    }
    TARNO_TIMED_NEXT();

keyService:
    t.cycles = cycles;
    trace.next = traceNext;
    if (!keyServiceGoesOn(core)) {
        stop = RunStop::UserStop;
        goto stopped;
    }
    // The poll may have handed the receiver a key.
    core.store();
    settleTimed(m);
    cycles = t.cycles;
    nextEvent = t.nextEvent;
    if (executed >= limit) goto limitsReached;
    start = core.cpu.pc.address();
    record(trace, start);
    traceNext = trace.next;
    current = fetchByte(core);
    goto* handlers[current];

limitsReached:
    stopAfterInstruction({executed >= limit, breakpoints.has(core.cpu.pc.address()), false}, stop);
    goto stopped;

undefinedOpcode:
    stop = RunStop::UndefinedOpcode;
stopped:
    t.cycles = cycles;
    trace.next = traceNext;
    core.store();
    return {stop, executed};
}

#undef TARNO_TIMED_LABELS
#undef TARNO_TIMED_ROW
#undef TARNO_TIMED_HANDLER
#undef TARNO_TIMED_NEXT

}  // namespace tarno

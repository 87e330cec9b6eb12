#include "timed_generator.h"

#include <array>
#include <random>

#include "code_builder.h"
#include "cpu/known_differences.h"

namespace tarno::conformance {

namespace {

using Label = CodeBuilder::Label;

constexpr uint8_t TCON = 0x88, TMOD = 0x89, TL0 = 0x8A, TL1 = 0x8B, TH0 = 0x8C, TH1 = 0x8D;
constexpr uint8_t SCON = 0x98, SBUF = 0x99, IE = 0xA8, IP = 0xB8;
constexpr uint8_t T2CON = 0xC8, RCAP2L = 0xCA, RCAP2H = 0xCB, TL2 = 0xCC, TH2 = 0xCD;
constexpr uint8_t PSW = 0xD0, ACC = 0xE0, SP = 0x81;
constexpr uint8_t bank3R0 = 0x18;
// Bits.
constexpr uint8_t TR0 = 0x8C, TR1 = 0x8E, TR2 = 0xCA;
constexpr std::array<uint8_t, 6> sourceFlag{0x89, 0x8D, 0x8B, 0x8F, 0x99, 0xCF};  // IE0 TF0 IE1 TF1 TI TF2
constexpr uint8_t RI = 0x98, EXF2 = 0xCE;
// Handlers that re-enter until they clear their flag count down here.
constexpr uint8_t reentryCounter = 0x43;
// Main's own scratch bytes (and their bits 00-7F).
constexpr uint8_t scratchFirst = 0x20, scratchCount = 0x20;
constexpr unsigned maxRuns = 16;  // 8 snapshot bytes each, 80-FF
constexpr XramWindow window{0x0000, 0x0100};

class Random {
public:
    explicit Random(uint64_t seed) : engine_(seed) {}
    uint32_t below(uint32_t n) { return static_cast<uint32_t>(engine_() % n); }
    bool chance(unsigned percent) { return below(100) < percent; }
    uint8_t byte() { return static_cast<uint8_t>(engine_()); }
    template <typename T, std::size_t N>
    T pick(const std::array<T, N>& values) {
        return values[below(N)];
    }

private:
    std::mt19937_64 engine_;
};

// Timer settings of one run, known to the generator so that the snapshot
// can mask what is undefined (S51Difference::Mode0UpperBits).
struct TimerSetup {
    uint8_t tmod = 0;
    bool serialFromTimer1 = false;
};

class TimedGenerator {
public:
    TimedGenerator(Random& rng, CodeBuilder& code, TimedProgram& program) : rng_(rng), code_(code), program_(program) {}

    void generate() {
        // Vector table: 0000 jumps to main, each vector to its handler.
        const Label main = code_.newLabel();
        std::array<Label, 6> handlers{};
        for (Label& h : handlers) h = code_.newLabel();
        op(0x02), code_.address16(main);
        for (std::size_t v = 0; v < handlers.size(); ++v) {
            while (code_.size() < 3 + 8 * v) data(0x00);
            op(0x02), code_.address16(handlers[v]);
        }
        code_.bind(main);
        prologue();
        const unsigned runs = 1 + rng_.below(maxRuns);
        for (unsigned r = 0; r < runs; ++r) {
            timerRun();
            if (rng_.chance(85)) interruptWindow();
        }
        // Nothing may fire any more: IE clear, the timers stopped.
        op(0x75), data(IE), data(0x00);
        program_.end = code_.here();
        const Label self = code_.newLabel();
        code_.bind(self);
        switch (rng_.below(4)) {
        case 0: op(0x80), code_.rel(self), program_.endsInSelfLoop = true; break;
        case 1: op(0x02), code_.address16(self), program_.endsInSelfLoop = true; break;
        default: op(0xA5); break;
        }
        for (std::size_t v = 0; v < handlers.size(); ++v) handler(static_cast<unsigned>(v), handlers[v]);
    }

private:
    void op(uint8_t opcode) { code_.byte(opcode); }
    void placed(TimedFeature f) { program_.features.set(static_cast<std::size_t>(f)); }
    void data(uint8_t b) { code_.byte(b); }
    void mov(uint8_t direct, uint8_t value) { op(0x75), data(direct), data(value); }

    uint8_t scratch() { return static_cast<uint8_t>(scratchFirst + rng_.below(scratchCount)); }
    uint8_t scratchBit() { return static_cast<uint8_t>(rng_.below(0x80)); }
    bool isHigh(unsigned source) const { return (ip_ >> source) & 1; }

    void prologue() {
        mov(SP, timedStackStart);
        mov(timedLogPointer, timedLogStart);
        mov(timedSnapshotPointer, timedSnapshotStart);
        mov(reentryCounter, static_cast<uint8_t>(1 + rng_.below(3)));
        for (int i = 0; i < 6; ++i) mov(scratch(), rng_.byte());
        op(0x74), data(rng_.byte());
        mov(0xF0, rng_.byte());
        op(0x90), data(0x00), data(rng_.byte());
        for (uint8_t r = 0; r < 8; ++r) op(static_cast<uint8_t>(0x78 + r)), data(rng_.byte());
        // One priority split for the whole program: the handlers know it.
        ip_ = static_cast<uint8_t>(rng_.below(0x40));
        mov(IP, ip_);
        // Edge-triggered external interrupts: with the pins high, a flag set
        // by software stays set until it is taken.
        mov(TCON, 0x05);
    }

    // The timers' registers, written while every timer is stopped.
    void configureTimers() {
        uint8_t low = static_cast<uint8_t>(rng_.below(4) | (rng_.chance(20) ? 0x08 : 0));
        uint8_t high = static_cast<uint8_t>(rng_.below(4) | (rng_.chance(20) ? 0x08 : 0));
        // Mode3TimerOne: with Timer 0 split, Timer 1 is held in mode 3 too.
        if ((low & 3) == 3) high = static_cast<uint8_t>((high & 0x08) | 3);
        setup_.tmod = static_cast<uint8_t>(high << 4 | low);
        placed(static_cast<TimedFeature>(static_cast<int>(TimedFeature::Timer0Mode0) + (low & 3)));
        placed(static_cast<TimedFeature>(static_cast<int>(TimedFeature::Timer1Mode0) + (high & 3)));
        if ((setup_.tmod & 0x88) != 0) placed(TimedFeature::Gate);
        mov(TMOD, setup_.tmod);
        constexpr std::array<uint8_t, 8> nearTop{0xFF, 0xFF, 0xFE, 0xFD, 0xFC, 0xF0, 0x80, 0x00};
        for (uint8_t reg : {TL0, TH0, TL1, TH1, TL2, TH2, RCAP2L, RCAP2H})
            if (rng_.chance(80)) mov(reg, rng_.chance(60) ? rng_.pick(nearTop) : rng_.byte());
        // Timer 2: auto-reload, capture, or the receive baud clock (no TF2).
        constexpr std::array<uint8_t, 4> t2modes{0x00, 0x00, 0x01, 0x20};
        t2con_ = rng_.pick(t2modes);
        placed(t2con_ == 0x00 ? TimedFeature::Timer2Reload
               : t2con_ == 0x01 ? TimedFeature::Timer2Capture : TimedFeature::Timer2BaudClock);
        op(0x75), data(T2CON), data(t2con_);
        setup_.serialFromTimer1 = (setup_.tmod & 0x30) == 0x20 && (setup_.tmod & 0x03) != 3;
    }

    void startTimers() {
        std::array<uint8_t, 3> bits{TR0, TR1, TR2};
        for (uint8_t bit : bits) if (rng_.chance(75)) op(0xD2), data(bit);
        if (rng_.chance(20)) op(0xD2), data(TR0);
    }

    void stopTimers() {
        op(0xC2), data(TR2);
        op(0xC2), data(TR1);
        op(0xC2), data(TR0);
    }

    // A stretch with every interrupt masked: the timers run, flags rise.
    // Nothing reads a timer or TCON while it runs (S51Difference::TimerReadPoint).
    void timerRun() {
        configureTimers();
        startTimers();
        for (unsigned i = 0, n = 2 + rng_.below(20); i < n; ++i) runFragment();
        if (setup_.serialFromTimer1 && rng_.chance(40)) serialFrame();
        stopTimers();
        snapshot();
    }

    void runFragment() {
        const unsigned r = rng_.below(100);
        if (r < 55) plain();
        else if (r < 70) delayLoop();
        else if (r < 82) forwardBranch();
        else if (r < 94) softwareFlag();
        else op(0xC2), data(sourceFlag[rng_.below(6)]);  // a flag cleared
    }

    // One byte through the serial port, from Timer 1 in mode 2 at a fast
    // rate, then a wait that outlasts every TI time (S51Difference::SerialTiming).
    void serialFrame() {
        constexpr std::array<uint8_t, 3> rates{0xFD, 0xFE, 0xFF};
        const uint8_t th1 = rng_.pick(rates);
        op(0xC2), data(TR1);
        mov(TH1, th1);
        mov(TL1, th1);
        op(0xD2), data(TR1);
        const uint8_t scon = rng_.chance(70) ? 0x40 : static_cast<uint8_t>(0xC0 | (rng_.chance(50) ? 0x08 : 0));
        mov(SCON, scon);
        placed(scon == 0x40 ? TimedFeature::SerialMode1 : TimedFeature::SerialMode3);
        mov(SBUF, rng_.byte());
        // 12 bit times of 32 overflows of (256 - TH1) cycles, in DJNZ loops of 512.
        const unsigned cycles = 12u * 32u * (256u - th1);
        op(0x7F), data(static_cast<uint8_t>(cycles / 512 + 1));
        const Label outer = code_.newLabel(), inner = code_.newLabel();
        code_.bind(outer);
        op(0x7E), data(0x00);
        code_.bind(inner);
        op(0xDE), code_.rel(inner);
        op(0xDF), code_.rel(outer);
    }

    // Instructions of every length in cycles on A, B, R0-R7, the scratch
    // bytes and their bits, and external data through DPTR.
    // Instructions that leave R0-R7 alone, for loop bodies.
    void plainKeepingRegisters() {
        switch (rng_.below(3)) {
        case 0: {
            static constexpr std::array<uint8_t, 14> direct{0x05, 0x15, 0x25, 0x35, 0x42, 0x45, 0x52,
                                                            0x55, 0x62, 0x65, 0xF5, 0xE5, 0xC5, 0x95};
            op(rng_.pick(direct)), data(scratch());
            return;
        }
        case 1: {
            static constexpr std::array<uint8_t, 8> accumulator{0x04, 0x14, 0x23, 0x33, 0xC4, 0xA4, 0x84, 0xD4};
            op(rng_.pick(accumulator));
            return;
        }
        default: {
            static constexpr std::array<uint8_t, 7> bitOps{0x72, 0x82, 0x92, 0xA2, 0xB2, 0xC2, 0xD2};
            op(rng_.pick(bitOps)), data(scratchBit());
            return;
        }
        }
    }

    void plain() {
        static constexpr std::array<uint8_t, 44> oneByte{
            0x00, 0x04, 0x14, 0x03, 0x13, 0x23, 0x33, 0xC4, 0xD4, 0xE4, 0xF4, 0xB3, 0xC3, 0xD3, 0xA3,
            0xA4, 0x84, 0xE0, 0xF0, 0x93, 0xE6, 0xE7, 0x08, 0x19, 0x2A, 0x3B, 0x4C, 0x5D, 0x6E, 0x9F,
            0xC8, 0xE9, 0xFA, 0x0B, 0x1C, 0x2D, 0x3E, 0x4F, 0x58, 0x69, 0x9A, 0xCB, 0xEC, 0xFD};
        switch (rng_.below(6)) {
        case 0: case 1: {
            const uint8_t o = rng_.pick(oneByte);
            if (o == 0x93 || o == 0xE0 || o == 0xF0) op(0x75), data(0x83), data(0x00);  // DPTR in the window
            op(o);
            return;
        }
        case 2: {
            static constexpr std::array<uint8_t, 14> direct{0x05, 0x15, 0x25, 0x35, 0x42, 0x45, 0x52,
                                                            0x55, 0x62, 0x65, 0xF5, 0xE5, 0xC5, 0x95};
            op(rng_.pick(direct)), data(scratch());
            return;
        }
        case 3: {
            static constexpr std::array<uint8_t, 6> immediate{0x24, 0x34, 0x44, 0x54, 0x64, 0x94};
            op(rng_.pick(immediate)), data(rng_.byte());
            return;
        }
        case 4:
            switch (rng_.below(5)) {
            case 0: op(static_cast<uint8_t>(0x43 + 0x10 * rng_.below(3))), data(scratch()), data(rng_.byte()); return;
            case 1: op(0x85), data(scratch()), data(scratch()); return;
            case 2: op(static_cast<uint8_t>(0x88 + rng_.below(8))), data(scratch()); return;
            case 3: op(static_cast<uint8_t>(0xA8 + rng_.below(8))), data(scratch()); return;
            default: mov(scratch(), rng_.byte()); return;
            }
        default: {
            static constexpr std::array<uint8_t, 8> bitOps{0x72, 0x82, 0x92, 0xA2, 0xB2, 0xC2, 0xD2, 0xA0};
            op(rng_.pick(bitOps)), data(scratchBit());
            return;
        }
        }
    }

    void delayLoop() {
        const uint8_t r = static_cast<uint8_t>(2 + rng_.below(6));
        op(static_cast<uint8_t>(0x78 + r)), data(static_cast<uint8_t>(1 + rng_.below(rng_.chance(20) ? 255 : 40)));
        const Label top = code_.newLabel();
        code_.bind(top);
        if (rng_.chance(40)) plainKeepingRegisters();
        op(static_cast<uint8_t>(0xD8 + r)), code_.rel(top);
    }

    void forwardBranch() {
        const Label skip = code_.newLabel();
        switch (rng_.below(6)) {
        case 0: op(0x60), code_.rel(skip); break;
        case 1: op(0x70), code_.rel(skip); break;
        case 2: op(0x40), code_.rel(skip); break;
        case 3: op(0x50), code_.rel(skip); break;
        case 4: op(0x20), data(scratchBit()), code_.rel(skip); break;
        default: op(0xB4), data(rng_.byte()), code_.rel(skip); break;
        }
        for (unsigned i = 0, n = rng_.below(4); i < n; ++i) plain();
        code_.bind(skip);
    }

    // With every interrupt masked a flag set by software waits, like one
    // set by an overflow (S51Difference::NoPollingDelay).
    void softwareFlag() {
        placed(TimedFeature::FlagSetBySoftware);
        const unsigned source = rng_.below(6);
        op(0xD2), data(sourceFlag[source]);
        if (source == 4 && rng_.chance(50)) op(0xD2), data(RI);
        if (source == 5 && rng_.chance(50)) op(0xD2), data(EXF2);
    }

    // The timer registers and flags as this run left them, into upper RAM.
    void snapshot() {
        op(0xA8), data(timedSnapshotPointer);  // MOV R0,7F
        static constexpr std::array<uint8_t, 8> regs{TL0, TH0, TL1, TH1, TL2, TH2, TCON, T2CON};
        for (uint8_t reg : regs) {
            op(0xE5), data(reg);
            const bool mode0 = (reg == TL0 && (setup_.tmod & 0x03) == 0) || (reg == TL1 && (setup_.tmod & 0x30) == 0);
            if (mode0) op(0x54), data(mode0PrescalerBits);
            op(0xF6);   // MOV @R0,A
            op(0x08);   // INC R0
        }
        op(0x88), data(timedSnapshotPointer);  // MOV 7F,R0
        program_.waypoints.push_back(code_.here());
    }

    // The timers stand still: the flags are let in by one byte write to IE
    // that enables sources of one level only (PriorityAtEqualTime,
    // IeBitWriteNoDelay), and taken while the main program goes on.
    void interruptWindow() {
        const bool high = rng_.chance(40);
        placed(high ? TimedFeature::HighLevelWindow : TimedFeature::LowLevelWindow);
        uint8_t enables = 0;
        for (unsigned s = 0; s < 6; ++s)
            if (isHigh(s) == high && rng_.chance(60)) enables |= static_cast<uint8_t>(1u << s);
        if (rng_.chance(30)) {
            // In two steps: ORL after a MOV that leaves EA clear.
            mov(IE, enables);
            op(0x43), data(IE), data(0x80);
            placed(TimedFeature::IeWriteInTwoSteps);
        } else {
            mov(IE, static_cast<uint8_t>(0x80 | enables));
        }
        for (unsigned i = 0, n = 3 + rng_.below(12); i < n; ++i) {
            const unsigned r = rng_.below(100);
            if (r < 80) plain();
            else if (r < 90) op(0x63), data(scratch()), data(rng_.byte());
            else {
                op(0x53), data(IE), data(static_cast<uint8_t>(rng_.byte() | 0x80));  // some sources off again
                placed(TimedFeature::IeSourcesOffAgain);
            }
        }
        mov(IE, 0x00);
    }

    // Counts and logs itself; a low handler may let the high sources
    // pre-empt it, and a handler may request later sources of no higher
    // level, taken only after its RETI and one more instruction.
    void handler(unsigned source, Label label) {
        code_.bind(label);
        op(0xC0), data(ACC);
        op(0xC0), data(PSW);
        op(0xC0), data(bank3R0);
        mov(PSW, 0x18);
        // Interrupts taken, 16 bits.
        op(0x05), data(timedInterruptCount);
        op(0xE5), data(timedInterruptCount);
        const Label noCarry = code_.newLabel();
        op(0x70), code_.rel(noCarry);
        op(0x05), data(static_cast<uint8_t>(timedInterruptCount + 1));
        code_.bind(noCarry);
        // The log entry: source and the low byte of the interrupted address.
        op(0xE5), data(SP);
        op(0x24), data(0xFC);
        op(0xF8);               // MOV R0,A
        op(0xE6);               // MOV A,@R0
        op(0xA8), data(timedLogPointer);
        op(0x76), data(static_cast<uint8_t>(source | (isHigh(source) ? 0x10 : 0)));
        op(0x08);
        op(0xF6);
        op(0x08);
        const Label noWrap = code_.newLabel();
        op(0xB8), data(timedLogEnd), code_.rel(noWrap);
        op(0x78), data(timedLogStart);
        code_.bind(noWrap);
        op(0x88), data(timedLogPointer);

        const bool low = !isHigh(source);
        if (low && ip_ != 0 && rng_.chance(50)) {
            // The high sources pre-empt after one more instruction.
            op(0xC0), data(IE);
            mov(IE, static_cast<uint8_t>(0x80 | ip_));
            placed(TimedFeature::HighPreemptsLow);
            op(0x00);
            op(0x00);
            op(0xD0), data(IE);
        }
        for (unsigned later = source + 1; later < 6; ++later)
            if (isHigh(later) <= isHigh(source) && rng_.chance(25)) {
                op(0xD2), data(sourceFlag[later]);
                placed(TimedFeature::FlagSetInHandler);
            }
        // Flags the hardware leaves set: cleared once the re-entry count runs out.
        if (source == 4 || source == 5) {
            const Label keep = code_.newLabel();
            op(0xD5), data(reentryCounter), code_.rel(keep);
            placed(TimedFeature::ReenteredAfterReti);
            mov(reentryCounter, 1);
            if (source == 4) op(0xC2), data(sourceFlag[4]), op(0xC2), data(RI);
            else op(0xC2), data(sourceFlag[5]), op(0xC2), data(EXF2);
            code_.bind(keep);
        }
        op(0xD0), data(bank3R0);
        op(0xD0), data(PSW);
        op(0xD0), data(ACC);
        op(0x32);
    }

    Random& rng_;
    CodeBuilder& code_;
    TimedProgram& program_;
    TimerSetup setup_;
    uint8_t ip_ = 0;
    uint8_t t2con_ = 0;
};

uint64_t mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace

TimedProgram generateTimedProgram(uint64_t seed) {
    for (uint64_t attempt = 0;; ++attempt) {
        Random rng(mix(seed ^ 0x7157ED0000000000ull) + attempt);
        TimedProgram program;
        program.seed = seed;
        program.window = window;
        CodeBuilder code(0x0000);
        TimedGenerator generator(rng, code, program);
        generator.generate();
        std::string error;
        if (code.finish(error)) {
            program.code = code.bytes();
            return program;
        }
    }
}

}  // namespace tarno::conformance

// Arbitrary code images through the processor. The input is the program
// from address 0000 (the rest is 00); its first bytes also give the starting
// registers and what the run is asked to do: overlapped code and data, a
// count short or far beyond the longest straight run, breakpoints in the
// code, the stop at a jump to itself, and a serial line whose receiver gets
// the input's bytes and whose key service delivers keys, arms itself again
// or ends the run. Each input runs twice, through the full-speed loop and
// through runStepped (one stepInstruction at a time with the same stops):
// the two must stop alike, after the same count, in the same state, with the
// same serial traffic and key service. PSW must come out with P equal to the
// parity of A. Bit 1 (F1) is a user flag kept as written, so it is not checked.
// Byte 17 can turn timed mode on, with changes driven onto the pins: then the
// two runs are the timed loop and its single step, and they must also agree
// on every cycle, timer, serial frame and interrupt.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "cpu/cycle.h"
#include "cpu/sfr_addresses.h"
#include "cpu/state.h"
#include "cpu/timed_state.h"
#include "io/serial_port.h"

namespace {

using Input = std::span<const uint8_t>;

uint8_t inputByte(Input input, std::size_t index) { return index < input.size() ? input[index] : 0x00; }

// What the input asks of the run: byte 7 holds the switches, bytes 8 to 16
// the breakpoints and the transmitted byte after which the serial device
// fails, byte 17 timed mode (bit 0) and its pin changes (bit 1, bytes 18 to 25).
struct RunChoice {
    bool overlapped;
    bool serial;
    bool stopOnSelfLoop;
    uint64_t maxInstructions;
    std::vector<uint16_t> breakpoints;
    std::size_t failAfterSent;  // 0: the device never fails
    bool timed = false;
    std::vector<tarno::PinChange> pins;

    tarno::RunLimits limits() const { return tarno::RunLimits{maxInstructions, breakpoints, stopOnSelfLoop}; }
};

// Without breakpoints and with a count beyond the longest straight run (10000
// hex instructions) the loop runs its fast handlers, its pairs and its
// dispatch table by code address until the count is that near; a short count
// or a breakpoint keeps it on the careful handlers. A run that ends by itself
// is fast all through. Under the sanitizers and the fuzzer's counters the
// longest count takes some 30 ms, both runs together.
uint64_t countFor(uint8_t choice) {
    if (choice == 0) return 20000;
    return 0x10000 + uint64_t{choice} * 0x1000;
}

RunChoice choiceFor(Input input) {
    const uint8_t switches = inputByte(input, 7);
    RunChoice choice{(switches & 0x01) != 0, (switches & 0x08) != 0, (switches & 0x04) != 0,
                     countFor(switches >> 4), {}, inputByte(input, 16), false, {}};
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
            choice.pins.push_back(tarno::PinChange{cycle, static_cast<uint8_t>((what & 0x08) != 0 ? 3 : 1),
                                                   static_cast<uint8_t>(what & 0x07), (what & 0x10) != 0});
        }
    }
    return choice;
}

std::unique_ptr<tarno::Machine> machineFor(Input input, const RunChoice& choice) {
    auto m = std::make_unique<tarno::Machine>(choice.overlapped);
    m->timed.on = choice.timed;
    m->timed.pinSchedule = choice.pins;
    tarno::resetProcessor(*m);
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

// The serial line and the keyboard of one run, both driven by the input: the
// receiver takes the input's bytes from its end backwards, every transmitted
// byte is kept, and the program's own traffic arms the key request now and
// then, as typed keys and a look for input that found none do. The key
// service delivers the next byte to the receiver, as a typed key, arms itself
// again, or ends the run; it ends every run after a bounded number of polls.
class SerialLine {
public:
    SerialLine(tarno::Machine& m, Input input, std::size_t failAfterSent) : machine_(m), input_(input), failAfter_(failAfterSent) {
        port_.takeInput = [this](uint8_t& byte) {
            if (received_ >= input_.size()) return false;
            byte = input_[input_.size() - 1 - received_++];
            if ((byte & 0x0F) == 0) arm();
            return true;
        };
        port_.transmit = [this](uint8_t byte) {
            sent_.push_back(byte);
            if (sent_.size() == failAfter_) tarno::requestRunEnd(machine_);
            if ((byte & 0x07) == 0) arm();
        };
        port_.foundNoInput = [this] {
            if (++lookedInVain_ % 16 == 0) arm();
        };
        m.serial = &port_;
        m.hooks.keyboardPoll = [this] { return poll(); };
    }
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    bool sameTrafficAs(const SerialLine& other) const {
        return sent_ == other.sent_ && received_ == other.received_ && polls_ == other.polls_ &&
               lookedInVain_ == other.lookedInVain_ && port_.written == other.port_.written;
    }

private:
    static constexpr unsigned pollsPerRun = 64;

    void arm() { machine_.keyRequest.store(true, std::memory_order_relaxed); }
    bool poll() {
        ++polls_;
        if (polls_ > pollsPerRun) return false;
        const uint8_t key = inputByte(input_, (polls_ * 5) % (input_.size() + 1));
        switch (key & 0x03) {
        case 0: return false;
        case 1: tarno::serialReceive(machine_.sfr, key); return true;
        case 2: arm(); return true;
        default: return true;
        }
    }

    tarno::Machine& machine_;
    Input input_;
    std::size_t failAfter_;
    tarno::SerialPort port_;
    std::vector<uint8_t> sent_;
    std::size_t received_ = 0;
    unsigned polls_ = 0;
    unsigned lookedInVain_ = 0;
};

bool sameState(const tarno::Machine& x, const tarno::Machine& y) {
    return x.cpu == y.cpu && x.iram == y.iram && x.sfr.bytes == y.sfr.bytes && *x.program == *y.program &&
           *x.external == *y.external && x.trace.next == y.trace.next && x.trace.entries == y.trace.entries &&
           x.timed == y.timed;
}

// One machine, its serial line when the input asks for one, and a run.
struct Twin {
    Twin(Input input, const RunChoice& choice) : machine(machineFor(input, choice)) {
        if (choice.serial) line = std::make_unique<SerialLine>(*machine, input, choice.failAfterSent);
    }
    template <class Run>
    tarno::RunResult run(Run&& runner) {
        tarno::beginRun(*machine);
        const tarno::RunResult result = runner(*machine);
        tarno::endRun(*machine);
        return result;
    }
    bool sameTrafficAs(const Twin& other) const {
        return line == nullptr ? other.line == nullptr : other.line != nullptr && line->sameTrafficAs(*other.line);
    }

    std::unique_ptr<tarno::Machine> machine;
    std::unique_ptr<SerialLine> line;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size > 0x10000) return -1;
    const Input input(data, size);
    const RunChoice choice = choiceFor(input);
    const tarno::RunLimits limits = choice.limits();
    Twin fast(input, choice);
    Twin stepped(input, choice);

    const tarno::RunResult fastRun =
        fast.run([&](tarno::Machine& m) { return tarno::runInstructions(m, limits); });
    const tarno::RunResult steppedRun =
        stepped.run([&](tarno::Machine& m) { return tarno::runStepped(m, limits, {}); });

    if (fastRun.stop != steppedRun.stop || fastRun.executed != steppedRun.executed) __builtin_trap();
    if (!sameState(*fast.machine, *stepped.machine)) __builtin_trap();
    if (!fast.sameTrafficAs(stepped)) __builtin_trap();
    const uint8_t psw = fast.machine->cpu.psw;
    if ((psw & 0x01) != static_cast<uint8_t>(std::popcount(fast.machine->cpu.a) & 1)) __builtin_trap();
    return 0;
}

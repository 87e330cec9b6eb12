// Arbitrary code images through the processor. The input is the program
// from address 0000 (the rest is 00); its first bytes also give the starting
// registers, and one bit chooses overlapped code and data. Each input runs
// twice, through the full-speed loop and one stepInstruction at a time: the
// two must end in the same state, and PSW must come out with P equal to the
// parity of A. Bit 1 (F1) is a user flag kept as written, so it is not checked.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "cpu/cycle.h"
#include "cpu/state.h"

namespace {

constexpr uint64_t instructionLimit = 10000;

uint8_t inputByte(const uint8_t* data, std::size_t size, std::size_t index) {
    return index < size ? data[index] : 0x00;
}

std::unique_ptr<tarno::Machine> machineFor(const uint8_t* data, std::size_t size) {
    const bool overlapped = (inputByte(data, size, 7) & 0x01) != 0;
    auto m = std::make_unique<tarno::Machine>(overlapped);
    tarno::resetProcessor(*m);
    std::memcpy(m->program->data(), data, size < m->program->size() ? size : m->program->size());
    m->cpu.a = inputByte(data, size, 0);
    m->cpu.b = inputByte(data, size, 1);
    m->cpu.psw = inputByte(data, size, 2);
    m->cpu.sp = inputByte(data, size, 3);
    m->cpu.dptr = static_cast<uint16_t>(inputByte(data, size, 4) << 8 | inputByte(data, size, 5));
    m->sfr.at(0xA0) = inputByte(data, size, 6);  // P2, the MOVX [Ri] page
    for (std::size_t i = 0; i < m->iram.size(); ++i) m->iram[i] = inputByte(data, size, (i * 7 + 8) % (size + 1));
    return m;
}

bool sameState(const tarno::Machine& x, const tarno::Machine& y) {
    return x.cpu == y.cpu && x.iram == y.iram && x.sfr.bytes == y.sfr.bytes && *x.program == *y.program &&
           *x.external == *y.external && x.trace.next == y.trace.next && x.trace.entries == y.trace.entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size > 0x10000) return -1;
    auto fast = machineFor(data, size);
    auto stepped = machineFor(data, size);

    tarno::beginRun(*fast);
    const tarno::RunResult run = tarno::runInstructions(*fast, tarno::RunLimits{instructionLimit, {}, false});
    tarno::endRun(*fast);

    tarno::beginRun(*stepped);
    uint64_t executed = 0;
    while (executed < instructionLimit &&
           tarno::stepInstruction(*stepped) == tarno::StepOutcome::Executed)
        ++executed;
    tarno::endRun(*stepped);

    if (run.executed != executed) __builtin_trap();
    if (!sameState(*fast, *stepped)) __builtin_trap();
    const uint8_t psw = fast->cpu.psw;
    if ((psw & 0x01) != static_cast<uint8_t>(std::popcount(fast->cpu.a) & 1)) __builtin_trap();
    return 0;
}

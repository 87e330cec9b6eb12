#include "shell/step_ends.h"

#include <algorithm>

#include "cpu/opcode_table.h"
#include "views/source_view.h"

namespace tarno {

std::optional<CallReturn> callAtPc(const Machine& m) {
    const uint8_t opcode = (*m.program)[m.cpu.pc];
    const OpcodeFacts& facts = opcodeFacts(opcode);
    if (facts.kind != OpcodeKind::Call) return std::nullopt;
    return CallReturn{static_cast<uint16_t>(m.cpu.pc + facts.length), m.cpu.sp};
}

std::optional<CallReturn> interruptAtPc(const Machine& m, const std::optional<InterruptEntry>& entered) {
    if (!entered || m.cpu.pc != entered->vector) return std::nullopt;
    const uint8_t sp = m.cpu.sp;
    if (sp != static_cast<uint8_t>(entered->back.sp + 2)) return std::nullopt;
    // The return address still on the stack, low byte first.
    const uint16_t pushed = static_cast<uint16_t>(m.iram[static_cast<uint8_t>(sp - 1)] | m.iram[sp] << 8);
    if (pushed != entered->back.address) return std::nullopt;
    return entered->back;
}

StepEnd returnedTo(CallReturn back) {
    return [back](const Machine& m, uint16_t, uint8_t) { return m.cpu.pc == back.address && m.cpu.sp == back.sp; };
}

StepEnd returnedBelow(uint8_t entrySp) {
    return [lowest = entrySp](const Machine& m, uint16_t, uint8_t opcode) mutable {
        if (opcodeFacts(opcode).kind == OpcodeKind::Return && m.cpu.sp < lowest) return true;
        lowest = std::min(lowest, m.cpu.sp);
        return false;
    };
}

namespace {

// A function whose entry stands on its header line (the lowest of its
// lines) has a prologue there: the step goes on to the body's first line, as
// a reader expects. Without a prologue the first statement's record shares
// the entry and is the one shown.
bool isPrologue(const ProgramSymbols& symbols, const CLine& shown, uint16_t pc) {
    const CodeLabel* function = functionContaining(symbols, pc);
    if (!function || function->address != pc || !function->end) return false;
    bool later = false;
    uint32_t lowest = shown.line;
    for (const CLine& line : symbols.cLines) {
        if (line.address < pc || line.address > *function->end || line.file != shown.file) continue;
        later |= line.address > pc;
        lowest = std::min(lowest, line.line);
    }
    return later && lowest == shown.line;
}

}  // namespace

StepEnd reachedNextLine(const ProgramSymbols& symbols, uint16_t pc, uint8_t sp, bool intoInterrupts) {
    const CLine* from = lineAt(symbols, pc);
    const CodeLabel* function = functionContaining(symbols, pc);
    return [&symbols, from, function, sp, intoInterrupts](const Machine& m, uint16_t, uint8_t) {
        const CLine* line = lineStartingAt(symbols, m.cpu.pc);
        if (!line || isPrologue(symbols, *line, m.cpu.pc)) return false;
        const CodeLabel* here = functionContaining(symbols, m.cpu.pc);
        if (!intoInterrupts && here && here->isInterrupt) return false;
        if (!from || line->line != from->line || line->file != from->file) return true;
        return m.cpu.sp != sp || here != function;
    };
}

}  // namespace tarno

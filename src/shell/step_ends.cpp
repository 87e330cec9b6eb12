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
    return [entrySp](const Machine& m, uint16_t, uint8_t opcode) {
        return opcodeFacts(opcode).kind == OpcodeKind::Return && m.cpu.sp < entrySp;
    };
}

StepEnd reachedNextLine(const ProgramSymbols& symbols, uint16_t pc, uint8_t sp) {
    const CLine* from = lineAt(symbols, pc);
    const CodeLabel* function = functionContaining(symbols, pc);
    return [&symbols, from, function, sp](const Machine& m, uint16_t, uint8_t) {
        const CLine* line = lineStartingAt(symbols, m.cpu.pc);
        if (!line) return false;
        if (!from || line->line != from->line || line->file != from->file) return true;
        return m.cpu.sp != sp || functionContaining(symbols, m.cpu.pc) != function;
    };
}

}  // namespace tarno

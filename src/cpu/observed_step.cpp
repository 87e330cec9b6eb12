#include "cpu/operations.h"
#include "cpu/memory_access.h"
#include "cpu/run_checks.h"

namespace tarno {

// The single step of cycle.cpp, in its own instantiation of the operations:
// the one that tells every access.
StepOutcome stepObserved(Machine& m, MemoryAccessObserver& observer) {
    ObservedCore core(m, observer);
    if (!keyServiceGoesOn(core)) {
        core.store();
        return StepOutcome::UserStop;
    }
    TraceBuffer& trace = m.trace;
    core.instructionStart = core.cpu.pc.address();
    trace.entries[trace.next] = core.instructionStart;
    trace.next = static_cast<uint16_t>((trace.next + 1) & (TraceBuffer::size - 1));
    const uint8_t opcode = fetchByte(core);
    const bool defined = observed::executeInstruction(core, opcode);
    core.store();
    return defined ? StepOutcome::Executed : StepOutcome::UndefinedOpcode;
}

}  // namespace tarno

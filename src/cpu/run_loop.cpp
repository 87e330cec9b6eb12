// The full-speed run loop.
//
// runLoop<Timing, Access> (threaded_run.h) carries out instructions until
// one of the stops of run_stops.h, as the steps of run_steps.cpp would,
// only faster: untimed or timed (timing.h), with plain or observed accesses
// (a watched run). This file holds the untimed plain one, each of the other
// three a file of its own, so that the four compile side by side. The work
// around an instruction is not written here but in the frame
// (instruction_frame.h): Timing::before and Timing::after round the
// instruction, Timing::work is the timed work after it (the label
// timedWork:), Timing::serve the key service (keyService:),
// jumpedToItself the jump to itself and StopTests::after every stop test;
// the steps use the very same functions; the lockstep test
// (tests/cpu/lockstep_test.cpp) holds the two to the same stops, counts,
// registers, trace and call-outs. The operations themselves are not here:
// every instruction is op::executeInstruction (instructions.h), folded by
// the compiler down to one opcode's case in each handler.
//
// Threaded code. Each handler is a label that ends in a dispatch of its own
// (goto *table[...]), so the host's branch predictor learns each opcode's
// successor from that opcode.
//
// The registers. A run copies the Machine's registers into a RunningCore
// (running_core.h) on the stack whose address never escapes: out of reach of
// the byte stores into the memory arrays, they stay in host registers.
// store() and reload() copy them field by field, not as aggregates, which
// lets the compiler give each a host register of its own. B, AC and OV
// (read by few instructions: MUL, DIV, PSW), the hardware-emulation switch
// (a few SFR accesses) and program memory stay in the Machine, reached from
// the one host register that holds it: the host registers go to A, PSW, SP,
// DPTR, CY, the pc and the count. Every call out of the core hands the
// registers back to the Machine first and takes them up again after
// (callOut, RunningCall), so that the callee sees the machine as it stands
// and may change it; reload() then marks the instruction (calledOut).
//
// The stack. The loop's tables (fastAt and the trace records, about 800 KB)
// are on its stack, where they are addressed from the stack pointer and cost
// no host register: more than a small stack limit (ulimit -s) leaves room
// for. So runInstructions runs the loop on a stack of its own of
// runStackBytes (own_stack.h), on which the call-outs (the key poll with its
// menus, the serial port, the link) run too.
//
// Two handler sets, 256 each, made by the TARNO_ macros below:
// - careful: after every instruction the count (as slot reaching
//   checkpoint), a breakpoint at the new pc, a jump to itself (only in the
//   handlers of SJMP, AJMP and LJMP). It dispatches by opcode
//   (carefulHandlers). It serves runs with breakpoints, and the end of a
//   counted run from the longest straight run before its limit on.
// - fast: for runs without breakpoints while the count limit is far. It
//   looks only after a control transfer (opcodeFacts().transfersControl),
//   after a call out of the core, and when a straight run passes FFFF.
// Every look goes to the label look:, which folds the trace if due, makes
// the tests of StopTests::after (the one order: count, watchpoint, breakpoint,
// self-loop), serves the key request and picks the set for the next
// instruction. The three jumps go to selfLoop:, which makes the same tests;
// a careful handler that finds a breakpoint (the count not reached) goes
// straight to breakpointStop:.
//
// The dispatch table. The fast set dispatches through fastAt, a table of
// entry points by code address (a CodeIndex: 64 K addresses and the three
// bytes past FFFF), made at the start of a run that may run fast. A pc
// that may be past FFFF is a CodeAddress, whose only way to an index is
// fetchIndex(). Program memory changes during a run only by the program's
// own MOVX writes into overlapped memory (writesCodeWhenOverlapped): those
// handlers call codeWritten, which makes the entries of the written byte
// and of the three before it again.
//
// The wrap. ProgramStore holds three A5 bytes past FFFF (the wrap
// sentinel), which nothing else reads. A straight run that passes FFFF
// fetches one of them without a wrap test of its own; so between two opcode
// fetches the pc may stand up to three bytes past FFFF (a CodeAddress, whose
// address() is the 16 bits an instruction sees all the same). The A5 handler,
// rather than taking it for an undefined opcode, sees fetchedPastTheEnd(),
// and wrapped: takes the pc back to the bottom of memory, then looks.
//
// The pairs. The 64 opcode pairs of paired_opcodes.h, which SDCC's code
// executes most often one after the other (scripts/choose_pairs.sh chooses
// them, from the opcode table), have a handler each that runs the first
// instruction and goes straight on into the second: one dispatch for two.
// The first opcode must beginsPair() (goes on to the next instruction,
// writes no program memory). Only fastAt leads to them, where the entry of
// an address holds a pair when the opcode there and the one after it make
// one; no pair runs on past FFFF.
//
// The trace fold. The pc of every instruction begun goes into records, a
// buffer of the loop's own, at slot; lapBase + slot counts the instructions
// begun (both in the RunningCore). When a look finds foldAt records or more, and at the stop, the last
// 4096 of them are copied into the Machine's ring, where single steps would
// have put them, and slot starts again.
//
// The key request. The keyboard notice arms Machine::keyRequest from
// another thread. It is served before an instruction begins: before the
// first one; before the next one after any call out of the core (reload()
// sets checkpoint to slot and calledOut, which sends the next handler to
// look:), whatever the callee did: that is how the program's serial traffic,
// the link or the poll arm it; otherwise at checkpoint, the slot of the next
// look, every keyPollInterval (1024)
// instructions, which the fast set only reaches at its next control
// transfer: within 1024 + 65536 instructions at the most.
//
// This file is built without the basic-block vectorizer and if-conversion
// (CMakeLists.txt): the vectorizer would pack the running registers into
// vector registers and unpack them at every instruction.
//
// Timed, the handler adds the instruction's cycles (Timing::after) and goes
// to timedWork: when an event is due or the instruction touched a timed SFR;
// a jump to itself waiting for an interrupt skips the rounds to the event
// at selfLoop:. A watched run's core tells its observer of the marked
// accesses only (the watchpoints' addresses, AccessMarks) and then makes
// the handler look, as a call-out does.
//
// To stop in a handler in gdb: every handler is a label of runLoop, named
// by its set and opcode (careful_E4, fast_E4) or pair number (pair_00 to
// pair_3F, pair n being pairedOpcodes[n]), and GCC gives each label its
// address in the debug information, at -O2 -g too:
//     (gdb) break -function 'tarno::runLoop<tarno::Untimed, tarno::PlainAccess>' -label fast_E4
// (also look, selfLoop, wrapped, stopped; the debug-info.handler-labels test
// compiles this file so and looks for every one of them). The line information of all the
// handlers of a set points at its one TARNO_HANDLER_SET line, so a
// breakpoint by line stops in every handler of the set.
//
// Change an instruction:
// 1. Change its operation in instructions.h; both sets and the single step
//    use it, nothing here changes.
// 2. If its length, kind or program-memory writes change, change
//    opcode_table.h; the fast set's looks and the pairs follow from it.
// 3. Run the lockstep and conformance tests (ctest -R "Lockstep|onformance").
//    If it may begin a pair no more (or now may), run scripts/choose_pairs.sh
//    build/tarno and commit paired_opcodes.h (scripts.pairs-current fails
//    until then).
//
// Add a stop:
// 1. A value of RunStop and its row in runStops (run_stops.h); the README's
//    list of batch stops follows the table (RunStops test).
// 2. Tested after an instruction: an input of StopTests::after and a case in
//    stopAfterInstruction, which look:, selfLoop:, runSteps, the A command
//    and the lockstep test call.
//    Make the handlers that can cause it reach look: (or selfLoop:) -- in the
//    fast set only transfers, call-outs and the wrap do -- or keep runs that
//    have it out of the fast set (mayRunFast).
// 3. A test in tests/cpu/cycle_test.cpp, and a way for the lockstep test's
//    random runs to reach it (stopsSeen counts every loop stop).
//
// Add a call-out (an operation that calls out of the core):
// 1. Make the call through callOut(m) (running_core.h): it hands the
//    registers to the Machine and takes them back after, and marks the
//    instruction so that the loop looks at its stops and the key request
//    before the next one. Nothing here changes.
// 2. Give the lockstep test's recording peripherals the device, so that
//    fast and stepped runs are compared with it.
#include "cpu/threaded_run.h"

namespace tarno {

template RunResult runLoop<Untimed, PlainAccess>(Machine&, const RunLimits&, const RunWatch&);

}  // namespace tarno

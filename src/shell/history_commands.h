#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cpu/memory_space.h"
#include "cpu/run_history.h"
#include "shell/command_table.h"

namespace tarno {

struct Session;

// How far back "who wrote this byte" looks, in instructions.
inline constexpr uint64_t lastWriterReach = 100'000'000;

// Why the machine cannot go back now, or nothing when it can.
std::optional<std::string_view> stepBackRefusal(const Session& session);

// The serial port's counts that stepping back puts back.
PortCounterRefs portCounters(Session& session);

// Around every step and run: the history sees the machine before it (what
// was changed by hand meanwhile) and after it. Runs the history cannot
// follow (hardware emulation, a PC serial port) leave it empty.
void historyBeforeRun(Session& session);
void historyAfterRun(Session& session, bool unrecordedChange);
// Whether steps and runs are being recorded.
bool historyRecording(const Session& session);

// Backspace: the machine as it was one instruction ago.
CommandFinish stepBackCommand(Session& session);
// U: back to the last instruction that left the pc at a breakpoint.
CommandFinish backToBreakpointCommand(Session& session);

// The memory editor's question: who last wrote this byte. Puts the machine
// just before that instruction and gives the answer as a line of text.
std::string lastWriterAnswer(Session& session, MemorySpace space, uint16_t address);

}  // namespace tarno

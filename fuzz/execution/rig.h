#pragma once
// One machine as the input makes it, its serial line when the input asks for
// one, the stop conditions of its watched runs and, for the paths through
// the history, a history.
#include <memory>
#include <optional>

#include "cpu/cycle.h"
#include "cpu/run_history.h"
#include "cpu/stop_conditions.h"
#include "cpu/watched_run.h"
#include "execution/input_choice.h"
#include "execution/serial_line.h"

namespace tarno::fuzz {

struct Rig {
    Rig(Input input, const RunChoice& choice, LineKind kind, bool withHistory = false)
        : machine(machineFor(input, choice)) {
        if (withHistory)
            history = std::make_unique<RunHistory>(HistoryBounds{HistoryBounds{}.maxBytes, choice.snapshotInterval});
        if (choice.serial) {
            line = std::make_unique<SerialLine>(*machine, input, kind, choice.failAfterSent);
            line->recordInto(history.get());
        }
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    PortCounterRefs counters() { return line ? line->counters() : PortCounterRefs{noWritten, noKeys}; }
    Traffic traffic() const { return line ? line->traffic() : Traffic{}; }

    // A run between beginRun and endRun, told to the history as run control
    // tells it (before, the machine as it stands; after, what the run left).
    template <class Run>
    RunResult run(Run&& runner) {
        if (history) history->sync(*machine, counters().get());
        beginRun(*machine);
        const RunResult result = runner(*this);
        endRun(*machine);
        if (history) history->settle(*machine, counters().get(), result.stop == RunStop::UndefinedOpcode);
        return result;
    }
    void moveTo(uint64_t count) {
        history->sync(*machine, counters().get());
        history->moveTo(*machine, counters(), count);
    }

    std::unique_ptr<Machine> machine;
    std::unique_ptr<RunHistory> history;
    std::unique_ptr<SerialLine> line;
    StopConditions conditions;
    std::optional<WatchHit> hit;
    // The port's counts where there is no serial line.
    uint64_t noWritten = 0;
    uint64_t noKeys = 0;
};

}  // namespace tarno::fuzz

#include "batch/batch.h"

#include "cpu/run_history.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "batch/batch_flush_timer.h"
#include "batch/batch_input.h"
#include "batch/batch_output.h"
#include "batch/batch_report.h"
#include "batch/batch_signals.h"
#include "batch/batch_trace.h"
#include "cpu/cycle.h"
#include "cpu/input_end_watch.h"
#include "cpu/run_history.h"
#include "cpu/watched_run.h"
#include "io/hex_loader.h"
#include "io/serial_port.h"
#include "shell/serial_links.h"

namespace tarno {
namespace {

// What made the run stop from outside the instruction loop's own tests.
enum class OutsideStop { None, InputEnded, Interrupted, OutputFailed, TraceFailed };

void tellFailure(int errorFd, std::string_view what, int error) {
    std::string text = "tarno: ";
    text += what;
    if (error != 0) {
        text += ": ";
        text += std::strerror(error);
    }
    text += '\n';
    writeAll(errorFd, text);
}

bool loadForBatch(const BatchOptions& options, Machine& m, int errorFd, bool& written) {
    std::string report;
    const LoadResult result = loadProgramFile(options.fileName, *m.program, m.cpu.pc,
                                              [&](std::string_view piece) { report += piece; });
    // The loader starts its line with a line feed for the message window.
    if (report.starts_with('\n')) report.erase(0, 1);
    written = writeAll(errorFd, report + '\n') == 0;
    return result.outcome == LoadOutcome::Loaded;
}

// The loop's key request (UserStop) named by what armed it.
RunStop batchStop(RunStop stop, OutsideStop outside, bool deviceFailed) {
    if (stop != RunStop::UserStop) return stop;
    if (outside == OutsideStop::InputEnded) return RunStop::InputEnded;
    if (outside == OutsideStop::None && deviceFailed) return RunStop::DeviceFailed;
    return RunStop::Interrupted;
}

int runLoaded(const BatchOptions& options, const BatchStreams& streams, Machine& m, BatchSignalGuard& signals) {
    const auto givenUp = [&] { return signals.givenUp(); };
    HeldOutput output(streams.outputFd, options.json, givenUp);
    FlushTimer flushTimer(m.keyRequest);
    OutsideStop outside = OutsideStop::None;
    const auto stopRun = [&](OutsideStop why) {
        // A write that failed with a signal (SIGPIPE from a reader that went
        // away, a second SIGINT given up on a stalled reader) ends the run as
        // the signal does.
        if (why != OutsideStop::InputEnded && signals.caughtSignal() != 0) why = OutsideStop::Interrupted;
        if (outside == OutsideStop::None) outside = why;
        m.keyRequest.store(true, std::memory_order_relaxed);
    };
    uint64_t transmitted = 0;
    SerialPort port;
    port.transmit = [&](uint8_t byte) {
        if (output.empty()) flushTimer.arm();
        output.put(byte);
        ++transmitted;
        if (output.error() != 0) stopRun(OutsideStop::OutputFailed);
    };
    BatchInput input(streams.inputFd);
    InputEndWatch inputEnd;
    port.takeInput = [&](uint8_t& byte) {
        if (input.take(byte)) return true;
        if (input.ended()) {
            if (inputEnd.lookedInVain(m, transmitted)) stopRun(OutsideStop::InputEnded);
        } else if (!output.empty()) {
            // The program looks for input that has not come yet: whoever is
            // to type it must first see what the program asked.
            if (!output.flush()) stopRun(OutsideStop::OutputFailed);
        }
        return false;
    };
    m.serial = &port;

    // The trace goes to standard error: as it runs, or the last lines at the stop.
    HeldOutput traceOutput(streams.errorFd, false, givenUp);
    TraceFormatter traceLines(options.breakpoints);
    TraceRing lastSteps(options.traceLast);
    const auto recordStep = [&](const TraceStep& step) {
        if (!options.trace) {
            lastSteps.add(step);
            return;
        }
        if (traceOutput.empty()) flushTimer.arm();
        traceOutput.append(traceLines.line(step));
        if (traceOutput.error() != 0) stopRun(OutsideStop::TraceFailed);
    };

    // Every request armed from outside the loop comes here, before an instruction.
    m.hooks.keyboardPoll = [&] {
        if (signals.caughtSignal() != 0) stopRun(OutsideStop::Interrupted);
        if (flushTimer.takeDue()) {
            if (!output.flush()) stopRun(OutsideStop::OutputFailed);
            if (!traceOutput.flush()) stopRun(OutsideStop::TraceFailed);
        }
        return outside == OutsideStop::None;
    };

    SerialLinks links(options.com, options.link);
    const auto report = [&](const std::string& line) { writeAll(streams.errorFd, line + '\n'); };
    for (const std::string& line : links.startUp(m, port)) report(line);
    links.setReport(report);
    // Without the screen nobody could see emulation go off: asked for and not there is a failure.
    if (options.link.hardware && !m.hardwareEmulation) return batchDeviceFailed;
    const ComPort serialCom = links.serialSetup().port;
    if (options.com.given[comIndex(serialCom)] &&
        !links.connectSerial(SerialSetup{true, serialCom, options.serialBaud}))
        return batchDeviceFailed;
    // Only now is there surely a run whose object to open.
    if (options.json && !output.write(jsonReportHead)) stopRun(OutsideStop::OutputFailed);

    const RunLimits limits{options.maxInstructions, options.breakpoints, true};
    // A device that fails during the run is told after the run's trace and report.
    links.holdReports();
    const unsigned failuresBefore = links.failures();
    beginRun(m);
    // beginRun clears requests armed before it, a signal during the load among them.
    if (signals.caughtSignal() != 0 || outside != OutsideStop::None) m.keyRequest.store(true, std::memory_order_relaxed);
    const auto started = std::chrono::steady_clock::now();
    const bool tracing = options.trace || options.traceLast != 0;
    // Watchpoints and conditions take the watched run; without them nothing of it is paid.
    StopConditions conditions = options.stopConditions;
    std::optional<WatchHit> hit;
    const std::function<void(const TraceStep&)> traceRecord =
        tracing ? std::function<void(const TraceStep&)>(recordStep) : nullptr;
    RunHistory history;
    uint64_t keysGiven = 0;
    const bool recorded = options.history && !tracing && conditions.empty() && !m.hardwareEmulation;
    if (recorded) history.sync(m, PortCounters{port.written, keysGiven});
    const RunResult run = !conditions.empty() ? runWatchedTraced(m, limits, conditions, hit, traceRecord)
                          : tracing           ? runTraced(m, limits, recordStep)
                          : recorded          ? history.run(m, PortCounterRefs{port.written, keysGiven}, limits)
                                              : runInstructions(m, limits);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    endRun(m);
    m.serial = nullptr;
    m.hooks.keyboardPoll = nullptr;
    const bool deviceFailed = links.failures() != failuresBefore;

    BatchOutcome outcome{batchStop(run.stop, outside, deviceFailed), run.executed, elapsed.count()};
    if (run.stop == RunStop::Watchpoint && hit)
        outcome.watch = WatchStop{conditions.watchpoints[hit->watchpoint], hit->access};
    lastSteps.forEach([&](const TraceStep& step) { traceOutput.append(traceLines.line(step)); });
    // The trace comes before the report that ends it.
    const bool traced = traceOutput.flush();
    bool reported = false;
    if (outside != OutsideStop::OutputFailed && traced) {
        if (options.json) {
            output.write(jsonReportRest(m, outcome, options.dumps));
            reported = output.error() == 0;
        } else {
            // The report is written even when the output's reader has gone away.
            const bool flushed = output.flush();
            reported = writeAll(streams.errorFd, stopReportText(m, outcome, options.dumps), givenUp) == 0 && flushed;
        }
    }
    links.deliverReports();
    if (output.error() != 0) {
        // A reader that went away is no news to whoever closed it.
        if (output.error() != EPIPE && output.error() != EINTR)
            tellFailure(streams.errorFd, "cannot write the program's output", output.error());
        reported = false;
    }
    if (signals.caughtSignal() != 0) return batchSignalBase + signals.caughtSignal();
    if (deviceFailed) return batchDeviceFailed;
    return reported ? batchStopped : batchFailed;
}

}  // namespace

int runBatch(const BatchOptions& options, const BatchStreams& streams) {
    try {
        // On the heap: with the output blocks, the machine once took some 200 KB of
        // the caller's stack, more than a small stack limit leaves.
        const auto machine = std::make_unique<Machine>(options.overlapped);
        Machine& m = *machine;
        resetProcessor(m);
        // Armed before the load, so that once the load is reported a signal
        // can only end the run the orderly way.
        BatchSignalGuard signals(m.keyRequest);
        bool loadReported = false;
        const bool loaded = loadForBatch(options, m, streams.errorFd, loadReported);
        if (!loaded || !loadReported) {
            if (signals.caughtSignal() != 0) return batchSignalBase + signals.caughtSignal();
            return batchFailed;
        }
        return runLoaded(options, streams, m, signals);
    } catch (const std::bad_alloc&) {
        tellFailure(streams.errorFd, "not enough memory for the batch run", 0);
    } catch (const std::exception& error) {
        tellFailure(streams.errorFd, error.what(), 0);
    }
    return batchFailed;
}

int runBatch(std::span<const std::string_view> args) {
    const BatchParse parse = parseBatchOptions(args);
    if (!parse.options) {
        const std::string text = "tarno: " + parse.error + '\n' + std::string(batchUsage);
        writeAll(STDERR_FILENO, text);
        return batchBadUsage;
    }
    return runBatch(*parse.options, BatchStreams{STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO});
}

}  // namespace tarno

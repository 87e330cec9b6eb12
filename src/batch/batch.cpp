#include "batch/batch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "batch/batch_deadline.h"
#include "batch/batch_exit_on.h"
#include "batch/batch_flush_timer.h"
#include "batch/batch_input.h"
#include "batch/batch_output.h"
#include "batch/pin_file.h"
#include "batch/batch_report.h"
#include "symbols/symbol_files.h"
#include "views/named_places.h"
#include "batch/batch_signals.h"
#include "batch/batch_trace.h"
#include "console/escape_controls.h"
#include "cpu/cycle.h"
#include "cpu/input_end_watch.h"
#include "cpu/run_history.h"
#include "cpu/watched_run.h"
#include "cpu/timed_engine.h"
#include "cpu/untimed_notice.h"
#include "io/hex_loader.h"
#include "io/serial_port.h"
#include "shell/serial_links.h"

namespace tarno {
namespace {

// What made the run stop from outside the instruction loop's own tests.
enum class OutsideStop { None, InputEnded, Interrupted, OutputFailed, TraceFailed, TimedOut, ExitOn };

// What may quote the command line or a file is escaped (escape_controls.h).
void tellFailure(int errorFd, std::string_view what, int error) {
    std::string text = "tarno: ";
    text += escapeControls(what);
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
    written = writeAll(errorFd, escapeControls(report) + '\n') == 0;
    return result.outcome == LoadOutcome::Loaded;
}

// The loop's key request (UserStop) named by what armed it.
// A verdict written by the program outranks the loop's own stop after the
// same instruction (the count, a breakpoint): it is what the run was for.
RunStop batchStop(RunStop stop, OutsideStop outside, bool deviceFailed) {
    if (outside == OutsideStop::ExitOn) return RunStop::ExitOn;
    if (stop != RunStop::UserStop) return stop;
    if (outside == OutsideStop::InputEnded) return RunStop::InputEnded;
    if (outside == OutsideStop::TimedOut) return RunStop::TimedOut;
    if (outside == OutsideStop::None && deviceFailed) return RunStop::DeviceFailed;
    return RunStop::Interrupted;
}

// The program's symbols, told in one line on standard error, and every
// --break and --watch read again with them, names before numbers; false
// after telling one that is not known. A name taken before a number is told
// in a line of its own.
bool resolveSymbols(BatchOptions& options, const Machine& m, std::optional<ProgramSymbols>& symbols, int errorFd) {
    const uint16_t pc = m.cpu.pc;
    const LoadedCode code(*m.program);
    SymbolLoad load = options.symbolsFile.empty() ? loadSymbolsBeside(options.fileName, code)
                                                  : loadSymbolFile(options.symbolsFile, code);
    symbols = std::move(load.symbols);
    if (!load.message.empty()) writeAll(errorFd, escapeControls(load.message) + '\n');
    if (!load.warning.empty()) writeAll(errorFd, escapeControls(load.warning) + '\n');
    if (!symbols) {
        if (!options.symbolsFile.empty()) return false;  // the file asked for is not there or not read
        // A name kept for the symbols that did not read would be dropped without a word.
        for (const std::string& text : options.breakTexts)
            if (!readBreakpoint(nullptr, text).error.empty()) {
                tellFailure(errorFd, "--break " + text + ": no symbols were read, so names and C lines are not known", 0);
                return false;
            }
        for (const std::string& text : options.watchTexts)
            if (!readWatchpoint(nullptr, text, pc).error.empty()) {
                tellFailure(errorFd, "--watch " + text + ": no symbols were read, so names are not known", 0);
                return false;
            }
        return true;
    }
    std::vector<uint16_t> breakpoints;
    StopConditions conditions;
    for (const std::string& text : options.breakTexts) {
        const TypedBreakpoints typed = readBreakpoint(&*symbols, text);
        if (!typed.error.empty()) {
            // A breakpoint is an address of code: a variable is watched.
            std::string why = typed.error;
            if (typed.dataVariable) why += "; --watch " + text + " watches it";
            tellFailure(errorFd, "--break " + text + ": " + why, 0);
            return false;
        }
        if (!typed.note.empty()) writeAll(errorFd, "--break " + text + ": " + typed.note + '\n');
        for (const BreakpointCondition& b : typed.breakpoints) {
            breakpoints.push_back(b.address);
            if (typed.conditional) conditions.breakpoints.push_back(b);
        }
    }
    for (const std::string& text : options.watchTexts) {
        const TypedWatchpoints typed = readWatchpoint(&*symbols, text, pc);
        if (!typed.error.empty()) {
            tellFailure(errorFd, "--watch " + text + ": " + typed.error, 0);
            return false;
        }
        if (!typed.note.empty()) writeAll(errorFd, "--watch " + text + ": " + typed.note + '\n');
        conditions.watchpoints.insert(conditions.watchpoints.end(), typed.watchpoints.begin(), typed.watchpoints.end());
    }
    options.breakpoints = std::move(breakpoints);
    options.stopConditions = std::move(conditions);
    return true;
}

int runLoaded(const BatchOptions& options, const BatchStreams& streams, Machine& m, BatchSignalGuard& signals,
              const ProgramSymbols* symbols) {
    const auto givenUp = [&] { return signals.givenUp(); };
    HeldOutput output(streams.outputFd, options.json, givenUp);
    FlushTimer flushTimer(m.keyRequest);
    OutsideStop outside = OutsideStop::None;
    const auto stopRun = [&](OutsideStop why) {
        // A write that failed with a signal (SIGPIPE from a reader that went
        // away, a second SIGINT given up on a stalled reader) ends the run as
        // the signal does.
        if (why != OutsideStop::InputEnded && why != OutsideStop::ExitOn && signals.caughtSignal() != 0)
            why = OutsideStop::Interrupted;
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
            // A pin change or a frame still to come can change what the program sees.
            const bool changeAhead = m.timed.on && timedChangeAhead(m);
            if (!changeAhead && inputEnd.lookedInVain(m, transmitted)) stopRun(OutsideStop::InputEnded);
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
    TraceFormatter traceLines(options.breakpoints, symbols);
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

    // The program's verdict: the byte it wrote to the --exit-on address.
    std::optional<uint8_t> verdict;
    const auto verdictWritten = [&](uint8_t byte) {
        if (verdict) return;
        verdict = byte;
        stopRun(OutsideStop::ExitOn);
    };
    const bool watchData = options.exitOn && options.exitOn->space == ExitOnSpace::Data;
    const auto watchStep = [&](const std::array<uint8_t, 3>& bytes) {
        if (!watchData) return;
        const auto written = movxWriteAddress(m, bytes);
        if (written && *written == options.exitOn->address) verdictWritten((*m.external)[*written]);
    };

    // Untimed, a program that started a timer or enabled an interrupt waits
    // for what never comes: said once, at the first look that finds it, so
    // that a run which then spins says why while it spins. A look is every
    // call-out of the run, and the end of the run the last; until one has
    // found it the flush timer brings a call-out every 50 ms or so, which the
    // loop does not notice (a first look may come before the first
    // instruction, when the run's thread was slow to start).
    const bool untimedLooks = !m.timed.on && !m.hardwareEmulation;
    bool untimedNoticeTold = false;
    const auto lookForUntimedNotice = [&] {
        if (!untimedLooks || untimedNoticeTold) return;
        const std::string notice = untimedNotice(m, "--timed");
        if (notice.empty()) {
            flushTimer.arm();
            return;
        }
        untimedNoticeTold = true;
        writeAll(streams.errorFd, notice + '\n', givenUp);
    };

    RunDeadline deadline(m.keyRequest, std::chrono::milliseconds(options.timeoutMilliseconds));
    // Every request armed from outside the loop comes here, before an instruction.
    m.hooks.keyboardPoll = [&] {
        if (signals.caughtSignal() != 0) stopRun(OutsideStop::Interrupted);
        if (deadline.passed()) stopRun(OutsideStop::TimedOut);
        if (flushTimer.takeDue()) {
            if (!output.flush()) stopRun(OutsideStop::OutputFailed);
            if (!traceOutput.flush()) stopRun(OutsideStop::TraceFailed);
        }
        lookForUntimedNotice();
        return outside == OutsideStop::None;
    };

    SerialLinks links(options.com, options.link);
    const auto report = [&](const std::string& line) { writeAll(streams.errorFd, escapeControls(line) + '\n'); };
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

    // An SFR to watch sends the peripheral SFRs through the watch, off the
    // loop's common paths; a data address takes the careful path of single
    // steps, which sees every MOVX. A run without --exit-on pays for neither.
    std::optional<ExitOnSfrWatch> sfrWatch;
    if (options.exitOn && options.exitOn->space == ExitOnSpace::Sfr)
        sfrWatch.emplace(m, static_cast<uint8_t>(options.exitOn->address), verdictWritten);

    const RunLimits limits{options.maxInstructions, options.breakpoints, true};
    // A device that fails during the run is told after the run's trace and report.
    links.holdReports();
    const unsigned failuresBefore = links.failures();
    beginRun(m);
    // beginRun clears requests armed before it, a signal during the load among them.
    if (signals.caughtSignal() != 0 || outside != OutsideStop::None) m.keyRequest.store(true, std::memory_order_relaxed);
    deadline.start();
    // The flush timer's first round brings the untimed run's first look.
    if (untimedLooks) flushTimer.arm();
    const auto started = std::chrono::steady_clock::now();
    const bool tracing = options.trace || options.traceLast != 0;
    // Watchpoints and conditions take the watched run; without them nothing of it is paid.
    StopConditions conditions = options.stopConditions;
    std::optional<WatchHit> hit;
    // What looks at every instruction: the trace, and the --exit-on data address.
    const bool perStep = tracing || watchData;
    const std::function<void(const TraceStep&)> observe =
        perStep ? std::function<void(const TraceStep&)>([&](const TraceStep& step) {
            if (tracing) recordStep(step);
            watchStep(step.bytes);
        })
                : nullptr;
    RunHistory history;
    uint64_t keysGiven = 0;
    const bool recorded = options.history && !perStep && conditions.empty() && !m.hardwareEmulation;
    const PortCounterRefs counters{port.written, keysGiven};
    if (recorded) history.sync(m, counters.get());
    const RunResult run = !conditions.empty() ? runWatchedTraced(m, limits, conditions, hit, observe)
                          : perStep           ? runTraced(m, limits, observe)
                          : recorded          ? history.run(m, counters, limits)
                                              : runInstructions(m, limits);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    endRun(m);
    sfrWatch.reset();
    m.serial = nullptr;
    m.hooks.keyboardPoll = nullptr;
    lookForUntimedNotice();
    const bool deviceFailed = links.failures() != failuresBefore;

    BatchOutcome outcome{batchStop(run.stop, outside, deviceFailed), run.executed, elapsed.count(), symbols};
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
            // The names of the program's symbols come from its files.
            const std::string text = escapeControlsInLines(stopReportText(m, outcome, options.dumps));
            reported = writeAll(streams.errorFd, text, givenUp) == 0 && flushed;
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
    if (!reported) return batchFailed;
    if (outcome.stop == RunStop::ExitOn) return *verdict;
    return runStopFacts(outcome.stop).exitStatus;
}

}  // namespace

int runBatch(const BatchOptions& options, const BatchStreams& streams) {
    try {
        // On the heap: with the output blocks, the machine once took some 200 KB of
        // the caller's stack, more than a small stack limit leaves.
        const auto machine = std::make_unique<Machine>(options.overlapped);
        Machine& m = *machine;
        m.timed.on = options.timed;
        m.timed.xtalHz = options.xtalHz;
        if (!options.pinsFile.empty()) {
            PinFileParse pins = readPinFile(options.pinsFile);
            if (!pins.error.empty()) {
                tellFailure(streams.errorFd, pins.error, 0);
                return batchFileFailed;
            }
            m.timed.pinSchedule = std::move(pins.changes);
        }
        resetProcessor(m);
        // Armed before the load, so that once the load is reported a signal
        // can only end the run the orderly way.
        BatchSignalGuard signals(m.keyRequest);
        bool loadReported = false;
        const bool loaded = loadForBatch(options, m, streams.errorFd, loadReported);
        if (!loaded || !loadReported) {
            if (signals.caughtSignal() != 0) return batchSignalBase + signals.caughtSignal();
            return batchFileFailed;
        }
        BatchOptions resolved = options;
        std::optional<ProgramSymbols> symbols;
        if (!resolveSymbols(resolved, m, symbols, streams.errorFd)) return batchFailed;
        return runLoaded(resolved, streams, m, signals, symbols ? &*symbols : nullptr);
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
        const std::string text = "tarno: " + escapeControls(parse.error) + '\n' + std::string(batchUsage);
        writeAll(STDERR_FILENO, text);
        return batchBadUsage;
    }
    const BatchOptions& options = *parse.options;
    // Files in place of standard input and output, opened as the shell's < and > would.
    const auto open = [](const std::string& name, int flags) {
        return name.empty() ? -1 : ::open(name.c_str(), flags | O_CLOEXEC, 0666);
    };
    int inputFd = open(options.inputFile, O_RDONLY);
    // A folder opens for reading, and its first read fails: it would read as input that ended at once.
    struct stat inputStat {};
    if (inputFd >= 0 && ::fstat(inputFd, &inputStat) == 0 && S_ISDIR(inputStat.st_mode)) {
        ::close(inputFd);
        inputFd = -1;
        errno = EISDIR;
    }
    if (!options.inputFile.empty() && inputFd < 0) {
        tellFailure(STDERR_FILENO, "cannot open " + options.inputFile + " for --stdin", errno);
        return batchFileFailed;
    }
    const int outputFd = open(options.outputFile, O_WRONLY | O_CREAT | O_TRUNC);
    if (!options.outputFile.empty() && outputFd < 0) {
        tellFailure(STDERR_FILENO, "cannot open " + options.outputFile + " for --stdout", errno);
        if (inputFd >= 0) ::close(inputFd);
        return batchFileFailed;
    }
    const int status = runBatch(options, BatchStreams{inputFd >= 0 ? inputFd : STDIN_FILENO,
                                                      outputFd >= 0 ? outputFd : STDOUT_FILENO, STDERR_FILENO});
    if (inputFd >= 0) ::close(inputFd);
    // The output's last bytes may fail only now, on a full disk or an NFS server.
    if (outputFd >= 0 && ::close(outputFd) != 0 && status != batchFailed) {
        tellFailure(STDERR_FILENO, "cannot write " + options.outputFile, errno);
        return batchFailed;
    }
    return status;
}

}  // namespace tarno

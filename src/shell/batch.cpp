#include "shell/batch.h"

#include <unistd.h>

#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "cpu/cycle.h"
#include "io/hex_loader.h"
#include "io/serial_port.h"
#include "shell/batch_input.h"
#include "shell/batch_report.h"
#include "shell/serial_links.h"

namespace tarno {
namespace {

// Serial output without --json: held back in blocks so that a chatty
// program does not pay for a stream write per byte.
constexpr std::size_t outputBlock = 64 * 1024;

bool loadForBatch(const BatchOptions& options, Machine& m, std::ostream& err) {
    std::string report;
    const LoadResult result = loadProgramFile(options.fileName, *m.program, m.cpu.pc,
                                              [&](std::string_view piece) { report += piece; });
    // The loader starts its line with a line feed for the message window.
    if (report.starts_with('\n')) report.erase(0, 1);
    err << report << '\n';
    return result.outcome == LoadOutcome::Loaded;
}

}  // namespace

int runBatch(const BatchOptions& options, const BatchStreams& streams) {
    Machine m(options.overlapped);
    resetProcessor(m);
    if (!loadForBatch(options, m, streams.err)) return batchLoadFailed;

    std::vector<uint8_t> serialOutput;
    const auto writeOutput = [&] {
        streams.out.write(reinterpret_cast<const char*>(serialOutput.data()),
                          static_cast<std::streamsize>(serialOutput.size()));
        serialOutput.clear();
    };
    SerialPort port;
    port.transmit = [&](uint8_t byte) {
        serialOutput.push_back(byte);
        if (!options.json && serialOutput.size() >= outputBlock) writeOutput();
    };
    BatchInput input(streams.inputFd);
    port.takeInput = [&](uint8_t& byte) {
        if (input.take(byte)) return true;
        // The program looks for input that has not come yet: whoever is to
        // type it must first see what the program asked.
        if (!options.json && !serialOutput.empty() && !input.ended()) {
            writeOutput();
            streams.out.flush();
        }
        return false;
    };
    m.serial = &port;

    SerialLinks links(options.com, options.link);
    const auto report = [&](const std::string& line) { streams.err << line << '\n' << std::flush; };
    for (const std::string& line : links.startUp(m, port)) report(line);
    links.setReport(report);
    // Without the screen nobody could see emulation go off: asked for and not there is a failure.
    if (options.link.hardware && !m.hardwareEmulation) return batchDeviceFailed;
    const ComPort serialCom = links.serialSetup().port;
    if (options.com.given[comIndex(serialCom)] &&
        !links.connectSerial(SerialSetup{true, serialCom, defaultSerialBaud}))
        return batchDeviceFailed;

    const RunLimits limits{options.maxInstructions, options.breakpoints, true};
    beginRun(m);
    const auto started = std::chrono::steady_clock::now();
    const RunResult run = runInstructions(m, limits);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    endRun(m);
    const BatchOutcome outcome{run, elapsed.count()};

    if (options.json) {
        streams.out << jsonReport(m, outcome, serialOutput, options.dumps);
    } else {
        writeOutput();
        streams.err << stopReportText(m, outcome);
    }
    streams.out.flush();
    return batchStopped;
}

int runBatch(std::span<const std::string_view> args) {
    const BatchParse parse = parseBatchOptions(args);
    if (!parse.options) {
        std::cerr << "tarno: " << parse.error << '\n' << batchUsage;
        return batchBadUsage;
    }
    return runBatch(*parse.options, BatchStreams{STDIN_FILENO, std::cout, std::cerr});
}

}  // namespace tarno

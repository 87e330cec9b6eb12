/*
 * Builds a command line from the request, runs tarno under a fixed time limit and turns its JSON
 * report into a Snapshot. Checks go from the outside in: time limit, exit code, JSON syntax, then
 * the single fields. The first failure fills error and returns nullopt, so a caller never gets a
 * half-filled snapshot. Which fields are required depends on the request: cycles and SFRs for a
 * timed run, a dump for a window that is not empty.
 */
#include "tarno_batch.h"

#include <cstdio>

#include "flat_json.h"
#include "hex_text.h"
#include "subprocess.h"

namespace tarno::conformance {

namespace {

// Reads a decimal field from the report. stoull throws on text with no number at its start and on
// values that are too large; both become an error message here, and out keeps its old value.
bool number(const FlatJson& json, const std::string& key, uint64_t& out, std::string& error) {
    const auto it = json.find(key);
    if (it == json.end()) {
        error = "no \"" + key + "\" in the report";
        return false;
    }
    try {
        out = std::stoull(it->second);
    } catch (...) {
        error = "\"" + key + "\" is not a number: " + it->second;
        return false;
    }
    return true;
}

}  // namespace

std::optional<Snapshot> runTarnoBatch(const BatchRequest& request, std::string& error) {
    char dumpKey[32];
    // The same text serves as the --dump argument and, behind "dumps.", as the key in the report,
    // so the two cannot drift apart. A window at 0x0100 of 32 bytes gives data:0100:20.
    std::snprintf(dumpKey, sizeof dumpKey, "data:%04X:%X", request.window.start, request.window.length);
    std::vector<std::string> argv{request.tarno, "--batch", request.program, "--max",
                                  std::to_string(request.maxInstructions), "--json"};
    if (request.window.length > 0) {
        argv.push_back("--dump");
        argv.push_back(dumpKey);
    }
    for (uint16_t address : request.breakpoints) {
        char text[8];
        std::snprintf(text, sizeof text, "%04X", address);
        argv.insert(argv.end(), {"--break", text});
    }
    if (request.timed) {
        argv.push_back("--timed");
        if (request.xtal) argv.insert(argv.end(), {"--xtal", std::to_string(request.xtal)});
        if (!request.pins.empty()) argv.insert(argv.end(), {"--pins", request.pins});
    }
    const ProcessResult run = runProcess(argv, std::chrono::seconds(120));
    // Tested before the exit code because a killed run also leaves exitCode at -1.
    if (run.timedOut) {
        error = "tarno did not finish within 120 s";
        return std::nullopt;
    }
    if (run.exitCode != 0) {
        error = "tarno exited with " + std::to_string(run.exitCode) + ": " + run.err;
        return std::nullopt;
    }
    const auto json = parseFlatJson(run.out, error);
    if (!json) {
        error = "bad JSON from tarno (" + error + "): " + run.out.substr(0, 200);
        return std::nullopt;
    }
    Snapshot s;
    uint64_t v = 0;
    if (!number(*json, "instructions", s.instructions, error)) return std::nullopt;
    if (!number(*json, "pc", v, error)) return std::nullopt;
    s.pc = static_cast<uint16_t>(v);
    if (!number(*json, "a", v, error)) return std::nullopt;
    s.a = static_cast<uint8_t>(v);
    if (!number(*json, "b", v, error)) return std::nullopt;
    s.b = static_cast<uint8_t>(v);
    if (!number(*json, "psw", v, error)) return std::nullopt;
    s.psw = static_cast<uint8_t>(v);
    if (!number(*json, "sp", v, error)) return std::nullopt;
    s.sp = static_cast<uint8_t>(v);
    if (!number(*json, "dptr", v, error)) return std::nullopt;
    s.dptr = static_cast<uint16_t>(v);
    // A report without a stop name is accepted with an empty one, unlike the registers above.
    const auto stop = json->find("stop");
    s.stop = stop == json->end() ? "" : stop->second;

    const auto iram = json->find("iram");
    const auto iramBytes = iram == json->end() ? std::nullopt : bytesFromHex(iram->second);
    if (!iramBytes || iramBytes->size() != 256) {
        error = "\"iram\" missing or not 256 bytes";
        return std::nullopt;
    }
    std::copy(iramBytes->begin(), iramBytes->end(), s.iram.begin());

    if (request.timed) {
        uint64_t cycles = 0;
        if (!number(*json, "cycles", cycles, error)) return std::nullopt;
        s.cycles = cycles;
        const auto sfr = json->find("sfr");
        const auto sfrBytes = sfr == json->end() ? std::nullopt : bytesFromHex(sfr->second);
        if (!sfrBytes || sfrBytes->size() != 128) {
            error = "\"sfr\" missing or not 128 bytes";
            return std::nullopt;
        }
        std::array<uint8_t, 128> bytes{};
        std::copy(sfrBytes->begin(), sfrBytes->end(), bytes.begin());
        s.sfr = bytes;
    }

    const auto serial = json->find("serial");
    if (serial != json->end()) {
        const auto bytes = bytesFromHex(serial->second);
        if (!bytes) {
            error = "\"serial\" is not hex";
            return std::nullopt;
        }
        s.serial.assign(bytes->begin(), bytes->end());
    }
    // No dump was asked for, so xram stays empty, which matches a window length of 0 in
    // compareSnapshots.
    if (request.window.length == 0) return s;
    const auto dump = json->find(std::string("dumps.") + dumpKey);
    const auto dumpBytes = dump == json->end() ? std::nullopt : bytesFromHex(dump->second);
    if (!dumpBytes) {
        error = std::string("no dump \"") + dumpKey + "\" in the report";
        return std::nullopt;
    }
    // The dump's length is not checked here; compareSnapshots reports one that differs from the
    // window.
    s.xram = *dumpBytes;
    return s;
}

// Works on the message runTarnoBatch builds for a nonzero exit code, since that one carries
// tarno's stderr. Any of the three options may be the one tarno names.
bool lacksTimedMode(const std::string& error) {
    return error.find("unknown option --timed") != std::string::npos ||
           error.find("unknown option --xtal") != std::string::npos ||
           error.find("unknown option --pins") != std::string::npos;
}

}  // namespace tarno::conformance

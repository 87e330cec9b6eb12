/*
 * Runs a batch of programs in a single s51 process and turns its console text into one result per
 * job. writeJob puts a numbered marker and the commands for one job into a command file;
 * runS51Jobs starts s51 on that file, cuts the output into blocks at the markers, and parseBlock
 * reads a snapshot from each block. The commands written and the line prefixes parsed must
 * therefore change together. A failure of the whole run goes into the error argument, a failure of
 * one job into its own result.
 */
#include "s51_session.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "hex_text.h"
#include "subprocess.h"

namespace tarno::conformance {

namespace {

// The job index is appended in hexadecimal directly to this text, so job 31 gives a line ending in
// 7a5e1f, and hexAfter reads 1f back.
constexpr std::string_view markerCommand = "expression 0x7a5e";

std::string hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

// The order matters: the fills clear what the previous job left and must come before the program
// is loaded, or they would erase it. The breakpoint is set after the old ones are deleted and
// before the step command runs the program, with stepLimit as the bound.
void writeJob(std::ostream& out, std::size_t index, const S51Job& job, bool timed) {
    // Back to decimal at once, because the step limit below is written through the same stream.
    out << markerCommand << std::hex << index << std::dec << '\n';
    // Breakpoints outlive a reset, and reset leaves the memories alone.
    out << "reset\n"
        << "delete\n"
        << "fill iram 0 0xff 0\n"
        << "fill xram 0 0xffff 0\n"
        << "fill rom 0 0xffff 0\n"
        << "file \"" << job.program << "\"\n"
        << "pc " << hex(job.entry) << '\n'
        << "break " << hex(job.stopAddress) << '\n'
        << "step " << job.stepLimit << '\n'
        << "state\n"
        << "info registers\n"
        << "dump /i iram 0 0xff\n";
    if (timed) out << "dump /i sfr 0x80 0xff\n";
    // The dump takes an inclusive end address: a window at 0x100 of length 0x40 asks for 0x100 to
    // 0x13f. An empty window has no last byte, so it is skipped.
    if (job.window.length > 0)
        out << "dump /i xram " << hex(job.window.start) << ' ' << hex(job.window.start + job.window.length - 1)
            << '\n';
}

// The value of the hexadecimal number that follows key in line.
std::optional<unsigned> hexAfter(std::string_view line, std::string_view key) {
    // Only the first occurrence of key counts, and reading stops at the first character that is
    // not a hexadecimal digit. A key without digits after it gives no value rather than 0.
    const auto at = line.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    unsigned value = 0;
    int digits = 0;
    for (std::size_t i = at + key.size(); i < line.size(); ++i) {
        const char c = line[i];
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) break;
        value = value * 16 + static_cast<unsigned>(d);
        ++digits;
    }
    if (digits == 0) return std::nullopt;
    return value;
}

// The clock count of a "Total time since last reset= ... (N clks)" line.
std::optional<uint64_t> clocksOf(std::string_view line) {
    const auto open = line.rfind('(');
    const auto unit = line.rfind(" clks)");
    // Also refuses an empty count. In "(1200 clks)" the text between the bracket and the unit is
    // 1200.
    if (open == std::string_view::npos || unit == std::string_view::npos || unit <= open + 1) return std::nullopt;
    return std::strtoull(std::string(line.substr(open + 1, unit - open - 1)).c_str(), nullptr, 10);
}

// Goes through the lines once, recognising each by its text, and notes which parts were seen. A
// block that lacks a needed part gives an error instead of a snapshot with zeros in it.
S51Result parseBlock(const std::vector<std::string_view>& lines, const S51Job& job, bool timed) {
    S51Result result;
    Snapshot s;
    std::vector<uint8_t> iram(256, 0);
    std::vector<uint8_t> xram(0x10000, 0);
    std::vector<uint8_t> sfr(0x100, 0);
    bool haveSfr = false;
    // The memory that the following hex records belong to, switched by each echoed dump command. A
    // record before any dump command is an error.
    std::vector<uint8_t>* target = nullptr;
    bool haveState = false, haveStop = false, haveRegisters = false, haveIram = false, haveXram = false;
    bool atBreakpoint = false;
    uint64_t inst = 0;
    for (std::string_view line : lines) {
        if (line.starts_with("dump /i iram")) {
            target = &iram;
            haveIram = true;
            continue;
        }
        if (line.starts_with("dump /i xram")) {
            target = &xram;
            haveXram = true;
            continue;
        }
        if (line.starts_with("dump /i sfr")) {
            target = &sfr;
            haveSfr = true;
            continue;
        }
        if (line.starts_with("Total time since last reset=")) {
            s.cycles = clocksOf(line);
            continue;
        }
        if (line.starts_with(":")) {
            if (target == nullptr || !addIntelHexRecords(line, *target)) {
                result.error = "unreadable dump record: " + std::string(line);
                return result;
            }
            continue;
        }
        if (line.starts_with("Stop at ")) {
            haveStop = true;
            // Any other stop reason is reported as the step count having run out.
            atBreakpoint = line.find("Breakpoint") != std::string_view::npos;
            s.stop = atBreakpoint ? "breakpoint" : "count";
            continue;
        }
        if (line.starts_with("CPU state=")) {
            if (const auto pc = hexAfter(line, "PC= 0x")) {
                s.pc = static_cast<uint16_t>(*pc);
                haveState = true;
            }
            continue;
        }
        if (line.starts_with("Inst= ")) {
            inst = std::strtoull(std::string(line.substr(6)).c_str(), nullptr, 10);
            continue;
        }
        if (const auto a = hexAfter(line, "ACC= 0x")) {
            s.a = static_cast<uint8_t>(*a);
            // B is looked for only on the line that also holds ACC.
            if (const auto b = hexAfter(line, " B= 0x")) s.b = static_cast<uint8_t>(*b);
            continue;
        }
        if (const auto psw = hexAfter(line, "PSW= 0x")) {
            s.psw = static_cast<uint8_t>(*psw);
            continue;
        }
        if (line.starts_with("SP 0x")) {
            s.sp = static_cast<uint8_t>(hexAfter(line, "SP 0x").value_or(0));
            continue;
        }
        // For a blank line the search returns npos, and substr would throw on it; the minimum
        // turns that into an empty view.
        const auto trimmed = line.substr(std::min(line.find_first_not_of(' '), line.size()));
        if (trimmed.starts_with("DPTR= 0x")) {
            s.dptr = static_cast<uint16_t>(hexAfter(trimmed, "DPTR= 0x").value_or(0));
            haveRegisters = true;
        }
    }
    // External data is required only for a nonempty window, SFRs and the clock count only for a
    // timed run.
    if (!haveStop || !haveState || !haveRegisters || !haveIram || (job.window.length > 0 && !haveXram) ||
        (timed && (!haveSfr || !s.cycles))) {
        result.error = "s51 output incomplete for " + job.program;
        return result;
    }
    // s51 counts the instruction it stopped on at a breakpoint.
    s.instructions = atBreakpoint && inst > 0 ? inst - 1 : inst;
    std::copy(iram.begin(), iram.end(), s.iram.begin());
    // The window has to end within the 64 KiB buffer, since start plus length is not checked here.
    s.xram.assign(xram.begin() + job.window.start, xram.begin() + job.window.start + job.window.length);
    if (timed) {
        std::array<uint8_t, 128> bytes{};
        std::copy(sfr.begin() + 0x80, sfr.end(), bytes.begin());
        s.sfr = bytes;
    } else {
        // The clock line may have been parsed in an untimed run too; its value is dropped so that
        // only timed snapshots carry cycles.
        s.cycles.reset();
    }
    result.snapshot = s;
    return result;
}

}  // namespace

// Results are in the order of jobs. If the command file cannot be written or s51 times out, error
// is set and the results come back without snapshots.
std::vector<S51Result> runS51Jobs(const std::string& s51, const std::vector<S51Job>& jobs,
                                  const std::string& workDir, std::string& error, const S51Setup& setup) {
    std::vector<S51Result> results(jobs.size());
    const std::string commandFile = workDir + "/s51-commands.txt";
    uint64_t steps = 0;
    {
        // The enclosing block closes the file, and so flushes it, before s51 is started on it.
        std::ofstream out(commandFile);
        out << "set error stack off\n";
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            writeJob(out, i, jobs[i], setup.timed);
            steps += jobs[i].stepLimit;
        }
        out << "quit\n";
        if (!out) {
            error = "cannot write " + commandFile;
            return results;
        }
    }
    // s51 manages a few million instructions a second; allow for a slow machine.
    const auto timeout = std::chrono::milliseconds(60000 + steps / 200);
    const ProcessResult run = runProcess({s51, "-t", setup.cpu, "-X", setup.xtal, "-b", "-C", commandFile}, timeout);
    if (run.timedOut) {
        error = "s51 did not finish in time";
        return results;
    }

    // The views point into run.out, so run has to live until the last block is parsed.
    std::vector<std::vector<std::string_view>> blocks(jobs.size());
    std::vector<std::string_view>* current = nullptr;
    std::string_view text = run.out;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.starts_with(markerCommand)) {
            const auto index = hexAfter(line, markerCommand);
            // Lines before the first marker, or after one with an unusable index, belong to no job
            // and are dropped.
            current = index && *index < blocks.size() ? &blocks[*index] : nullptr;
            continue;
        }
        if (current) current->push_back(line);
    }
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        results[i] = parseBlock(blocks[i], jobs[i], setup.timed);
        // Separates a job that s51 did not reach from one whose output is merely incomplete.
        if (!results[i].snapshot && blocks[i].empty()) results[i].error = "s51 gave no output for " + jobs[i].program;
    }
    return results;
}

}  // namespace tarno::conformance

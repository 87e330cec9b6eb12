/*
 * Checks tarno against expectations written in the assembly sources themselves, with no second
 * simulator involved. Each file is parsed for its directives, assembled and linked with the SDCC
 * tools, run in timed mode and checked, and its intermediate files are removed. A file that cannot
 * be read, built, run or matched is printed and counted, and the loop moves on to the next. The
 * exception is a tarno without the timed mode, which ends the whole run as skipped.
 */
#include "timed_directed.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "program_files.h"
#include "subprocess.h"
#include "tarno_batch.h"

namespace tarno::conformance {

namespace {

// Return value that tells a run without timed mode apart from 0 for agreement and 1 for
// differences.
constexpr int skipped = 77;

struct Expectation {
    std::string what;   // "stop", "pc", "cycles", "instructions", "iram", "sfr"
    std::string text;   // stop name
    uint64_t address = 0, value = 0, mask = 0xFF;
    // "range LO HI": where the rules give a span rather than one value.
    bool range = false;
    // Both ends belong to the span: 5 and 7 accept 5, 6 and 7.
    uint64_t low = 0, high = 0;
};

// What the directives of one source add up to. The clock given here applies when the file has no
// xtal line; pins gathers the text of the pins file, one line per pin directive in source order.
struct DirectedCase {
    uint64_t xtal = 11059200;
    std::string pins;
    std::vector<Expectation> expectations;
};

// Directives follow ";!", which the assembler takes as a comment, so one file serves both as
// program and as test; other lines are skipped. The first directive that cannot be read ends
// parsing with its line number. Examples: ";! expect iram 30 2A", ";! expect sfr 88 10 F0" and ";!
// expect iram 30 range 5 7".
bool parseCase(const std::string& source, DirectedCase& c, std::string& error) {
    std::istringstream lines(source);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        const auto at = line.find(";!");
        if (at == std::string::npos) continue;
        std::istringstream words(line.substr(at + 2));
        std::string key;
        words >> key;
        bool ok = true;
        if (key == "xtal") {
            ok = static_cast<bool>(words >> c.xtal);
        } else if (key == "pin") {
            std::string cycle, pin, level;
            ok = static_cast<bool>(words >> cycle >> pin >> level);
            c.pins += cycle + " " + pin + " " + level + "\n";
        } else if (key == "expect") {
            Expectation e;
            words >> e.what;
            if (e.what == "stop") ok = static_cast<bool>(words >> e.text);
            else if (e.what == "pc") ok = static_cast<bool>(words >> std::hex >> e.value);
            else if (e.what == "cycles" || e.what == "instructions") ok = static_cast<bool>(words >> std::dec >> e.value);
            else if (e.what == "iram" || e.what == "sfr") {
                // Read as a string because either a hex value or the word range may stand here.
                // Addresses, values and masks are hex, the ends of a range decimal.
                std::string first;
                ok = static_cast<bool>(words >> std::hex >> e.address >> first);
                if (ok && first == "range") {
                    e.range = true;
                    ok = static_cast<bool>(words >> std::dec >> e.low >> e.high);
                } else if (ok) {
                    char* end = nullptr;
                    e.value = std::strtoull(first.c_str(), &end, 16);
                    // The whole word must be used up, so 2G is refused rather than read as 2.
                    ok = end != first.c_str() && *end == '\0';
                    // The mask may be left out. A failed read can store 0 in it, and a mask of 0
                    // would make every value match, so it is set back to FF.
                    if (ok && !(words >> std::hex >> e.mask)) e.mask = 0xFF;
                }
            } else ok = false;
            c.expectations.push_back(e);
        } else {
            ok = false;
        }
        if (!ok) {
            error = "line " + std::to_string(number) + ": cannot read \"" + line + "\"";
            return false;
        }
    }
    // A file without expectations would pass whatever tarno did, so it is refused.
    if (c.expectations.empty()) {
        error = "no ;! expect lines";
        return false;
    }
    return true;
}

// Two digits are the minimum, not a limit: a pc of 0x0123 prints as 123.
std::string hex2(uint64_t v) {
    char text[8];
    std::snprintf(text, sizeof text, "%02llX", static_cast<unsigned long long>(v));
    return text;
}

std::vector<std::string> check(const DirectedCase& c, const Snapshot& s) {
    std::vector<std::string> out;
    for (const Expectation& e : c.expectations) {
        if (e.what == "stop" && s.stop != e.text) out.push_back("stop: " + s.stop + ", the rules give " + e.text);
        if (e.what == "pc" && s.pc != e.value) out.push_back("pc: " + hex2(s.pc) + ", the rules give " + hex2(e.value));
        if (e.what == "cycles" && s.cycles != e.value)
            out.push_back("cycles: " + std::to_string(s.cycles.value_or(0)) + ", the rules give " +
                          std::to_string(e.value));
        if (e.what == "instructions" && s.instructions != e.value)
            out.push_back("instructions: " + std::to_string(s.instructions) + ", the rules give " +
                          std::to_string(e.value));
        uint8_t actual = 0;
        if (e.what == "iram") actual = s.iram[e.address & 0xFF];
        else if (e.what == "sfr" && s.sfr && e.address >= 0x80 && e.address <= 0xFF) actual = (*s.sfr)[e.address - 0x80];
        else continue;
        if (e.range) {
            if (actual < e.low || actual > e.high)
                out.push_back(e.what + " " + hex2(e.address) + ": " + std::to_string(actual) + ", the rules give " +
                              std::to_string(e.low) + " to " + std::to_string(e.high));
            continue;
        }
        // Both sides are masked: with mask F0 an actual 1F meets an expected 10.
        if ((actual & e.mask) != (e.value & e.mask))
            out.push_back(e.what + " " + hex2(e.address) + ": " + hex2(actual & e.mask) + ", the rules give " +
                          hex2(e.value & e.mask) + (e.mask != 0xFF ? " (mask " + hex2(e.mask) + ")" : ""));
    }
    return out;
}

}  // namespace

int runTimedDirected(const std::string& tarno, const std::string& workDir, const std::vector<std::string>& files) {
    std::size_t failed = 0;
    for (const std::string& file : files) {
        const auto slash = file.find_last_of('/');
        std::string name = file.substr(slash == std::string::npos ? 0 : slash + 1);
        name = name.substr(0, name.rfind('.'));
        const auto source = readTextFile(file);
        DirectedCase c;
        std::string error;
        if (!source || !parseCase(*source, c, error)) {
            std::cout << "DIFFERENT " << file << ": " << (source ? error : "cannot read it") << '\n';
            ++failed;
            continue;
        }
        const std::string base = workDir + "/" + name;
        const ProcessResult as = runProcess({"sdas8051", "-plosgff", base + ".rel", file}, std::chrono::seconds(30));
        // After a failed assembly the linker is not started; ld takes over the assembler's result,
        // whose exit code is already nonzero.
        const ProcessResult ld = as.exitCode == 0
                                     ? runProcess({"sdld", "-i", base + ".ihx", base + ".rel"}, std::chrono::seconds(30))
                                     : as;
        if (as.exitCode != 0 || ld.exitCode != 0) {
            std::cout << "DIFFERENT " << file << ": does not assemble: " << as.out << as.err << ld.out << ld.err << '\n';
            ++failed;
            continue;
        }
        BatchRequest request{tarno, base + ".ihx", 10000000, {}};
        request.timed = true;
        request.xtal = c.xtal;
        if (!c.pins.empty()) {
            request.pins = base + ".pins";
            writeTextFile(request.pins, c.pins);
        }
        const auto run = runTarnoBatch(request, error);
        // Cleaning up before run is examined covers the failing paths below as well. std::remove
        // merely returns an error for a file that was not made.
        for (const char* suffix : {".rel", ".ihx", ".pins", ".lst", ".sym", ".rst", ".hlr"})
            std::remove((base + suffix).c_str());
        if (!run) {
            if (lacksTimedMode(error)) {
                std::cout << "SKIPPED: " << tarno << " has no timed mode (--timed is an unknown option)\n";
                return skipped;
            }
            std::cout << "DIFFERENT " << file << ": tarno: " << error << '\n';
            ++failed;
            continue;
        }
        const auto problems = check(c, *run);
        if (problems.empty()) continue;
        ++failed;
        std::cout << "DIFFERENT " << file << " (TARNO against the MCS-51 rules):\n";
        for (const std::string& p : problems) std::cout << "    " << p << '\n';
    }
    // Each file raises failed at most once, so the subtraction cannot wrap.
    std::cout << files.size() - failed << " of " << files.size() << " directed timed cases agree with the MCS-51 rules\n";
    return failed == 0 ? 0 : 1;
}

}  // namespace tarno::conformance

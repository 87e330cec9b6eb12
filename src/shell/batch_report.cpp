/*
 * Builds the closing report of a batch run from the stopped machine: either plain text with
 * registers and dumps, or the rest of a JSON object. Both forms take the same machine, outcome and
 * dump list, and both pass the list through one filter, so a dump asked for twice is written once.
 * The machine is only read. The JSON form begins inside a string that the caller has left open, so
 * it must be written directly after that string's contents.
 */
#include "shell/batch_report.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>
#include <utility>

#include "console/format.h"
#include "cpu/memory_space.h"
#include "cpu/sfr_peek.h"
#include "shell/run_figures.h"

namespace tarno {
namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";

void appendHex(std::string& out, uint8_t byte) {
    out += hexDigits[byte >> 4];
    out += hexDigits[byte & 0x0F];
}

std::string hexBytes(std::span<const uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t byte : bytes) appendHex(out, byte);
    return out;
}

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            out += "\\u00";
            appendHex(out, static_cast<uint8_t>(c));
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The bytes of one dump; the options keep it within its space.
std::string dumpHex(const Machine& m, const DumpRequest& dump) {
    std::string out;
    out.reserve(dump.length * 2);
    for (uint32_t i = 0; i < dump.length; ++i) {
        appendHex(out, readMemoryByte(m, dump.space, static_cast<uint16_t>(dump.address + i)));
    }
    return out;
}

// The dumps asked for, each once, in the order first asked.
template <class Write>
void forEachDump(std::span<const DumpRequest> dumps, Write write) {
    // The set holds views into the keys of the requests, so the requests must outlive it. Keys
    // compare as typed: two spellings of the same range count as two dumps.
    std::set<std::string_view> written;
    for (const DumpRequest& dump : dumps)
        if (written.insert(dump.key).second) write(dump);
}

// "Dump data:FFF0:12" and the bytes, 16 to a line after the address of the first.
std::string dumpLines(const Machine& m, const DumpRequest& dump) {
    constexpr uint32_t perLine = 16;
    const int digits = dump.space == MemorySpace::Internal ? 2 : 4;
    std::string out = "Dump " + dump.key + "\n";
    // A dump of 0x12 bytes from 0x1000 gives a line at 1000 with 16 bytes and one at 1010 with the
    // last 2; a length of 0 leaves just the heading.
    for (uint32_t line = 0; line < dump.length; line += perLine) {
        const auto address = static_cast<uint16_t>(dump.address + line);
        out += digits == 2 ? format("%02x ", address) : format("%04x ", address);
        for (uint32_t i = line; i < std::min(dump.length, line + perLine); ++i) {
            out += ' ';
            appendHex(out, readMemoryByte(m, dump.space, static_cast<uint16_t>(dump.address + i)));
        }
        out += '\n';
    }
    return out;
}

}  // namespace

std::string_view batchStopName(RunStop stop) { return runStopFacts(stop).batchName; }

std::string stopReportText(const Machine& m, const BatchOutcome& outcome, std::span<const DumpRequest> dumps) {
    const CpuState& cpu = m.cpu;
    std::string text = format("Stopped at %04x after %s (%s)\n", cpu.pc, executedText(outcome.executed),
                              batchStopName(outcome.stop));
    text += format("A=%02x B=%02x PSW=%02x SP=%02x DPTR=%04x PC=%04x", cpu.a, cpu.b, cpu.psw, cpu.sp, cpu.dptr,
                   cpu.pc);
    // Bits 3 and 4 of PSW select the register bank, and masked in place they already are its base
    // address: PSW=10 puts R0 to R7 at internal addresses 10 to 17 hexadecimal.
    const unsigned bank = cpu.psw & 0x18u;
    for (unsigned r = 0; r < 8; ++r) text += format(" R%u=%02x", r, m.iram[bank + r]);
    text += '\n';
    forEachDump(dumps, [&](const DumpRequest& dump) { text += dumpLines(m, dump); });
    return text;
}

std::string jsonReportRest(const Machine& m, const BatchOutcome& outcome, std::span<const DumpRequest> dumps) {
    const CpuState& cpu = m.cpu;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.9f", outcome.hostSeconds);
    const auto sfrBytes = sfrSnapshot(m);

    // The first quote closes the string the caller has open; the object itself is closed by the
    // last brace of the return value.
    std::string json = "\",\"stop\":" + jsonString(batchStopName(outcome.stop));
    json += ",\"instructions\":" + std::to_string(outcome.executed);
    json += ",\"pc\":" + std::to_string(cpu.pc);
    json += ",\"a\":" + std::to_string(cpu.a);
    json += ",\"b\":" + std::to_string(cpu.b);
    json += ",\"psw\":" + std::to_string(cpu.psw);
    json += ",\"sp\":" + std::to_string(cpu.sp);
    json += ",\"dptr\":" + std::to_string(cpu.dptr);
    json += ",\"iram\":\"" + hexBytes(m.iram) + "\"";
    json += ",\"sfr\":\"" + hexBytes(sfrBytes) + "\"";
    json += ",\"host_seconds\":" + std::string(seconds);
    json += ",\"dumps\":{";
    bool first = true;
    forEachDump(dumps, [&](const DumpRequest& dump) {
        // The exchange gives true for the first dump alone, so a comma comes between entries and
        // none before the first.
        if (!std::exchange(first, false)) json += ',';
        json += jsonString(dump.key) + ":\"" + dumpHex(m, dump) + "\"";
    });
    return json + "}}\n";
}

}  // namespace tarno

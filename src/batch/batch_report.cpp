/*
 * Renders a stopped machine and the outcome of its run, either as lines of text or as the closing
 * part of the one-line JSON report. Both forms go through forEachRegister and forEachDump, so they
 * agree on the registers and on which dumps appear, and they only read the machine. The JSON part
 * begins with the quote that ends the string opened by jsonReportHead, so the two must be changed
 * together.
 */
#include "batch/batch_report.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <set>
#include <utility>

#include "console/format.h"
#include "cpu/memory_space.h"
#include "cpu/register_fields.h"
#include "cpu/sfr_peek.h"
#include "shell/run_figures.h"

namespace tarno {
namespace {

// Goes from the highest digit down: 0x1F in four digits takes shifts 12, 8, 4 and 0, giving two
// zeros first. The bits above a digit are not masked here; a value wider than its digits loses its
// top.
void appendHex(std::string& out, unsigned value, int digits = 2) {
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += hexDigit(value >> shift);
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

// A register's name as the JSON report keys it: "dptr" for DPTR.
std::string jsonKey(std::string_view name) {
    std::string key(name);
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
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
    // Compares the keys as typed, so data:30:8 and data:0030:8 are both written. In the JSON
    // report this keeps the names within "dumps" unique. The set holds views into the requests,
    // which must stay in place meanwhile.
    std::set<std::string_view> written;
    for (const DumpRequest& dump : dumps)
        if (written.insert(dump.key).second) write(dump);
}

// "Dump data:FFF0:12" and the bytes, 16 to a line after the address of the first.
std::string dumpLines(const Machine& m, const DumpRequest& dump) {
    constexpr uint32_t perLine = 16;
    const int digits = dump.space == MemorySpace::Internal ? 2 : 4;
    std::string out = "Dump " + dump.key + "\n";
    for (uint32_t line = 0; line < dump.length; line += perLine) {
        // Lines count from the dump's own start, not from a multiple of 16: data:0035:12 has a
        // line of 16 bytes at 0035 and one of 2 at 0045.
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
    // Empty before the first register and a space from then on, so the line does not begin with
    // one.
    std::string_view separator;
    forEachRegister([&](const auto& field) {
        text += separator;
        text += field.name;
        text += '=';
        appendHex(text, field.in(cpu), field.digits);
        separator = " ";
    });
    // The two bank bits of the PSW, left in place, are already the address of the bank's R0: with
    // 0x10 set, R3 is read from iram 0x13.
    const unsigned bank = cpu.psw & 0x18u;
    for (unsigned r = 0; r < 8; ++r) text += format(" R%u=%02x", r, m.iram[bank + r]);
    text += '\n';
    if (outcome.watch) text += watchHitText(outcome.watch->watchpoint, outcome.watch->access) + '\n';
    forEachDump(dumps, [&](const DumpRequest& dump) { text += dumpLines(m, dump); });
    return text;
}

std::string jsonReportRest(const Machine& m, const BatchOutcome& outcome, std::span<const DumpRequest> dumps) {
    const CpuState& cpu = m.cpu;
    char seconds[32];
    // Nine decimals, where std::to_string would give six and show a very short run as zero.
    std::snprintf(seconds, sizeof seconds, "%.9f", outcome.hostSeconds);
    const auto sfrBytes = sfrSnapshot(m);

    std::string json = "\",\"stop\":" + jsonString(batchStopName(outcome.stop));
    if (outcome.watch) {
        // The watchpoint as --watch reads it back, and the access that met it.
        const MemoryAccess& access = outcome.watch->access;
        json += ",\"watchpoint\":{\"watch\":" + jsonString(watchpointText(outcome.watch->watchpoint));
        json += ",\"pc\":" + std::to_string(access.pc);
        json += ",\"space\":" + jsonString(accessSpaceName(access.space));
        json += ",\"address\":" + std::to_string(access.address);
        json += std::string(",\"access\":") + (access.kind == AccessKind::Read ? "\"read\"" : "\"write\"");
        json += ",\"before\":" + std::to_string(access.before);
        json += ",\"value\":" + std::to_string(access.value) + "}";
    }
    json += ",\"instructions\":" + std::to_string(outcome.executed);
    // The pc leads, as the place of the stop; the other registers follow.
    json += ",\"pc\":" + std::to_string(cpu.pc);
    forEachRegister([&](const auto& field) {
        // Recognises the pc by where it lies in cpu, not by its name, so field.in has to give a
        // reference into cpu and not a copy. The casts allow registers of different widths to be
        // compared.
        if (static_cast<const void*>(&field.in(cpu)) == &cpu.pc) return;
        json += ",\"" + jsonKey(field.name) + "\":" + std::to_string(field.in(cpu));
    });
    json += ",\"iram\":\"" + hexBytes(m.iram) + "\"";
    json += ",\"sfr\":\"" + hexBytes(sfrBytes) + "\"";
    json += ",\"host_seconds\":" + std::string(seconds);
    json += ",\"dumps\":{";
    bool first = true;
    forEachDump(dumps, [&](const DumpRequest& dump) {
        // The exchange gives true just once, so each dump but the first has a comma before it;
        // without dumps the object stays empty.
        if (!std::exchange(first, false)) json += ',';
        json += jsonString(dump.key) + ":\"" + dumpHex(m, dump) + "\"";
    });
    // The first brace closes "dumps", the second the whole report.
    return json + "}}\n";
}

}  // namespace tarno

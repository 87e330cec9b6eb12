// An outside check of the disassembler: 64 KB of pseudo-random bytes
// disassembled by TARNO and by dis51 (Debian package dis51), compared
// instruction by instruction after both syntaxes are brought to one form.
//
// The two differ on purpose in these ways, and the comparison allows for each:
// - Syntax: dis51 writes "@R0", "@DPTR", "@A+DPTR", ", " between operands and
//   numbers as "0F7h"; TARNO "[R0]", "[DPTR]", "[A+DPTR]", "," and "F7".
// - Names: dis51 calls E0 "ACC" and has no names for the 8052's T2CON, RCAP2L,
//   RCAP2H, TL2 and TH2; it names single SFR bits ("TI", "SM0", "P1.3",
//   "ACC.2") where TARNO writes byte.bit ("SCON.1", "SCON.7", "P1.3", "A.2")
//   and bits 00-7F as raw numbers ("3Ch") where TARNO writes "27.4". Direct
//   addresses are compared as addresses and bits as bit numbers.
// - Targets: dis51 writes jump and call targets as labels. A label is defined
//   in the listing only where an instruction begins; the targets inside other
//   instructions (a third of them in random code), those outside the loaded
//   bytes, and the few it writes as "L0000", a label whose definition it
//   loses, are resolved by a second round: each such instruction
//   disassembled alone with a NOP at its target. A jump into its own operand
//   bytes (SJMP with offset FF, say) can have no label line at all; TARNO's
//   targets for those are covered by the edge cases and the golden table.
// - A5: dis51 lists it as "DB 85h ; illegal opcode" (it prints 85 for the
//   byte A5, a fault of its own); TARNO writes "?ILLEGAL".
// - The ends: dis51 does not wrap relative targets at 0000 and FFFF (an
//   SJMP from 0010 back past 0000 indexes outside its tables and crashes it),
//   so it is given the bytes from 0100 to FEFF only, out of reach of a
//   relative jump across the ends. TARNO's wrap-around is covered by the
//   disassembler's edge cases.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "../io/hex_records.h"
#include "cpu/opcode_table.h"
#include "subprocess.h"
#include "support/scratch_directory.h"
#include "views/disassembler.h"
#include "views/sfr_names.h"

namespace tarno::test {
namespace {

constexpr uint16_t windowStart = 0x0100;
constexpr uint16_t windowEnd = 0xFF00;

struct NamedAddress {
    std::string_view name;
    uint8_t address;
};

// dis51's names for direct addresses.
constexpr NamedAddress dis51Registers[] = {
    {"P0", 0x80},   {"SP", 0x81},  {"DPL", 0x82}, {"DPH", 0x83}, {"PCON", 0x87}, {"TCON", 0x88}, {"TMOD", 0x89},
    {"TL0", 0x8A},  {"TL1", 0x8B}, {"TH0", 0x8C}, {"TH1", 0x8D}, {"P1", 0x90},   {"SCON", 0x98}, {"SBUF", 0x99},
    {"P2", 0xA0},   {"IE", 0xA8},  {"P3", 0xB0},  {"IP", 0xB8},  {"PSW", 0xD0},  {"ACC", 0xE0},  {"B", 0xF0},
};

// dis51's names for single bits; the other bits of P0-P3, ACC and B are
// written register.digit.
constexpr NamedAddress dis51Bits[] = {
    {"IT0", 0x88}, {"IE0", 0x89}, {"IT1", 0x8A}, {"IE1", 0x8B}, {"TR0", 0x8C}, {"TF0", 0x8D}, {"TR1", 0x8E},
    {"TF1", 0x8F}, {"RI", 0x98},  {"TI", 0x99},  {"RB8", 0x9A}, {"TB8", 0x9B}, {"REN", 0x9C}, {"SM2", 0x9D},
    {"SM1", 0x9E}, {"SM0", 0x9F}, {"EX0", 0xA8}, {"ET0", 0xA9}, {"EX1", 0xAA}, {"ET1", 0xAB}, {"ES", 0xAC},
    {"EA", 0xAF},  {"PX0", 0xB8}, {"PT0", 0xB9}, {"PX1", 0xBA}, {"PT1", 0xBB}, {"PS", 0xBC},  {"P", 0xD0},
    {"OV", 0xD2},  {"RS0", 0xD3}, {"RS1", 0xD4}, {"F0", 0xD5},  {"AC", 0xD6},  {"CY", 0xD7},
};

std::optional<uint8_t> lookUp(std::span<const NamedAddress> table, std::string_view name) {
    for (const NamedAddress& entry : table) {
        if (entry.name == name) return entry.address;
    }
    return std::nullopt;
}

std::optional<unsigned> parseHexDigits(std::string_view text) {
    if (text.empty() || text.size() > 5) return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return value;
}

// dis51's numbers: hexadecimal digits and "h", a leading 0 before a letter.
std::optional<unsigned> parseDis51Number(std::string_view text) {
    if (!text.ends_with('h')) return std::nullopt;
    return parseHexDigits(text.substr(0, text.size() - 1));
}

std::string hex(unsigned value, int digits) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
    return buffer;
}

std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> parts;
    if (text.empty()) return parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + separator.size());
    }
}

// One operand in the common form: "d:8C" a direct address, "b:E2" a bit,
// "/b:E2" a complemented bit, "#:5A" an immediate, "t:1234" a target, and
// the register and literal operands as TARNO writes them ("R3", "[R0]", "A").
using Canonical = std::string;

std::optional<Canonical> tarnoDirect(std::string_view text) {
    for (const SfrName& entry : SfrNameTable::entries) {
        if (entry.name == text) return "d:" + hex(entry.address, 2);
    }
    if (const auto value = parseHexDigits(text); value && text.size() == 2) return "d:" + hex(*value, 2);
    return std::nullopt;
}

std::optional<Canonical> tarnoBit(std::string_view text) {
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos || dot + 2 != text.size()) return std::nullopt;
    const unsigned digit = static_cast<unsigned>(text[dot + 1] - '0');
    const std::optional<Canonical> byte = tarnoDirect(text.substr(0, dot));
    if (!byte || digit > 7) return std::nullopt;
    const unsigned address = *parseHexDigits(std::string_view(*byte).substr(2));
    if (address < 0x80) {
        if (address < 0x20 || address > 0x2F) return std::nullopt;
        return "b:" + hex((address - 0x20) * 8 + digit, 2);
    }
    return "b:" + hex(address + digit, 2);
}

std::optional<Canonical> dis51Direct(std::string_view text) {
    if (const auto address = lookUp(dis51Registers, text)) return "d:" + hex(*address, 2);
    if (const auto value = parseDis51Number(text); value && *value < 0x100) return "d:" + hex(*value, 2);
    return std::nullopt;
}

std::optional<Canonical> dis51Bit(std::string_view text) {
    if (const auto bit = lookUp(dis51Bits, text)) return "b:" + hex(*bit, 2);
    const std::size_t dot = text.find('.');
    if (dot != std::string_view::npos && dot + 2 == text.size()) {
        const auto byte = lookUp(dis51Registers, text.substr(0, dot));
        const unsigned digit = static_cast<unsigned>(text[dot + 1] - '0');
        if (byte && digit <= 7) return "b:" + hex(*byte + digit, 2);
        return std::nullopt;
    }
    if (const auto value = parseDis51Number(text); value && *value < 0x100) return "b:" + hex(*value, 2);
    return std::nullopt;
}

// "@R0" -> "[R0]", "@A+DPTR" -> "[A+DPTR]".
std::string dis51Literal(std::string_view text) {
    if (text.starts_with('@')) return "[" + std::string(text.substr(1)) + "]";
    return std::string(text);
}

bool isTarget(std::string_view kind) { return kind == "j" || kind == "a" || kind == "x"; }

// TARNO's operand text in the common form, by the pattern letter it came from.
std::optional<Canonical> tarnoOperand(std::string_view kind, std::string_view text) {
    if (kind == "d" || kind == "e" || kind == "f") return tarnoDirect(text);
    if (kind == "b") return tarnoBit(text);
    if (kind == "/b") {
        if (!text.starts_with('/')) return std::nullopt;
        const auto bit = tarnoBit(text.substr(1));
        return bit ? std::optional<Canonical>("/" + *bit) : std::nullopt;
    }
    if (kind == "m" || kind == "#x") {
        const auto value = parseHexDigits(text.substr(1));
        if (!text.starts_with('#') || !value || text.size() != (kind == "m" ? 3u : 5u)) return std::nullopt;
        return "#:" + hex(*value, 4);
    }
    if (isTarget(kind)) {
        const auto value = parseHexDigits(text);
        if (!value || text.size() != 4) return std::nullopt;
        return "t:" + hex(*value, 4);
    }
    return std::string(text);
}

struct Dis51Line {
    uint16_t address = 0;
    std::string bytes;
    std::string mnemonic;
    std::vector<std::string> operands;
    std::string comment;
};

// The listing of "dis51 -l": "  0118 20E2A6\t\tJB ACC.2, L4990", label lines
// "L4990:" before the instruction they name, blank lines after jumps.
struct Dis51Listing {
    std::vector<Dis51Line> lines;
    std::map<std::string, uint16_t, std::less<>> labels;
};

Dis51Listing parseListing(const std::string& text) {
    Dis51Listing listing;
    std::vector<std::string> pendingLabels;
    for (std::string_view line : split(text, "\n")) {
        if (line.size() > 1 && line.front() == 'L' && line.back() == ':') {
            pendingLabels.emplace_back(line.substr(0, line.size() - 1));
            continue;
        }
        if (line.size() < 9 || !line.starts_with("  ")) continue;
        const auto address = parseHexDigits(line.substr(2, 4));
        const std::size_t tabs = line.find("\t\t");
        if (!address || tabs == std::string_view::npos) continue;
        Dis51Line parsed;
        parsed.address = static_cast<uint16_t>(*address);
        parsed.bytes = std::string(line.substr(7, line.find_first_of(" \t", 7) - 7));
        std::string_view body = line.substr(tabs + 2);
        if (const std::size_t semicolon = body.find(';'); semicolon != std::string_view::npos) {
            parsed.comment = std::string(body.substr(semicolon + 1));
            body = body.substr(0, semicolon);
        }
        while (body.ends_with(' ')) body.remove_suffix(1);
        const std::size_t space = body.find(' ');
        parsed.mnemonic = std::string(body.substr(0, space));
        if (space != std::string_view::npos) {
            for (std::string_view operand : split(body.substr(space + 1), ", ")) parsed.operands.emplace_back(operand);
        }
        for (const std::string& label : pendingLabels) listing.labels[label] = parsed.address;
        pendingLabels.clear();
        listing.lines.push_back(std::move(parsed));
    }
    return listing;
}

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    for (std::string_view dir : split(path ? path : "", ":")) {
        struct stat st {};
        const std::string file = std::string(dir) + "/" + program;
        if (!dir.empty() && stat(file.c_str(), &st) == 0) return true;
    }
    return false;
}

// Intel HEX of the given bytes of the image, in records of up to 16.
std::string hexFile(const MemoryBlock& image, const std::vector<bool>& loaded) {
    std::string text;
    for (unsigned address = 0; address < 0x10000;) {
        if (!loaded[address]) {
            ++address;
            continue;
        }
        std::vector<uint8_t> record;
        const unsigned start = address;
        while (address < 0x10000 && loaded[address] && record.size() < 16) record.push_back(image[address++]);
        text += intelRecord(static_cast<uint16_t>(start), record);
    }
    return text + intelEnd;
}

Dis51Listing runDis51(const ScratchDirectory& scratch, const std::string& name, const MemoryBlock& image,
                      const std::vector<bool>& loaded, const std::vector<uint16_t>& entries) {
    const std::string hexPath = scratch.write(name + ".hex", hexFile(image, loaded));
    // Entry points are given in decimal.
    std::vector<std::string> argv{"dis51", "-l"};
    for (uint16_t entry : entries) argv.push_back(std::to_string(entry));
    const conformance::ProcessResult result = conformance::runProcess(argv, std::chrono::seconds(60), hexPath);
    EXPECT_EQ(result.exitCode, 0) << "dis51 failed on " << name << ": " << result.err.substr(0, 400);
    return parseListing(result.out);
}

struct TarnoInstruction {
    uint16_t address;
    uint8_t length;
    std::string mnemonic;
    std::vector<std::string> operands;  // as TARNO wrote them
    std::vector<std::string> kinds;     // the pattern's operand letters, "A" etc. for literals
};

TarnoInstruction tarnoInstruction(const MemoryBlock& image, uint16_t address) {
    DisassemblyText text;
    TarnoInstruction instruction{address, disassemble(image, address, text), {}, {}, {}};
    const std::string_view shown = disassemblyView(text);
    const std::string_view pattern = opcodeFacts(image[address]).pattern;
    instruction.mnemonic = std::string(patternMnemonic(shown));
    const std::size_t operandsAt = shown.find_first_not_of(' ', instruction.mnemonic.size());
    if (operandsAt != std::string_view::npos) {
        for (std::string_view operand : split(shown.substr(operandsAt), ",")) instruction.operands.emplace_back(operand);
    }
    for (std::string_view kind : split(patternOperands(pattern), ",")) instruction.kinds.emplace_back(kind);
    return instruction;
}

// What one comparison found; every kind of difference is counted, and the
// first few of each are shown.
struct Findings {
    std::map<std::string, std::vector<std::string>> differences;
    std::size_t compared = 0;
    std::size_t targetsFromLabels = 0;
    std::size_t targetsFromSecondRound = 0;
    std::size_t targetsInsideThemselves = 0;
    void add(const std::string& kind, const std::string& detail) { differences[kind].push_back(detail); }
};

// A target dis51 wrote as a label it did not define in the listing.
struct OpenTarget {
    uint16_t address;     // of the instruction
    uint8_t length;
    std::string target;   // TARNO's, in the common form
};

void compareInstruction(const TarnoInstruction& ours, const Dis51Line& theirs, const Dis51Listing& listing,
                        Findings& findings, std::vector<OpenTarget>& open) {
    std::string where = hex(ours.address, 4) + " " + theirs.bytes + ": TARNO " + ours.mnemonic;
    for (std::size_t k = 0; k < ours.operands.size(); ++k) where += (k == 0 ? " " : ",") + ours.operands[k];
    where += ", dis51 " + theirs.mnemonic;
    ++findings.compared;
    if (theirs.bytes.size() != 2u * ours.length) {
        findings.add("instruction length", where);
        return;
    }
    if (ours.mnemonic == "?ILLEGAL") {
        if (theirs.mnemonic != "DB" || theirs.comment.find("illegal opcode") == std::string::npos)
            findings.add("A5", where);
        return;
    }
    if (theirs.mnemonic != ours.mnemonic) {
        findings.add("mnemonic", where);
        return;
    }
    if (theirs.operands.size() != ours.operands.size() || ours.kinds.size() != ours.operands.size()) {
        findings.add("operand count", where);
        return;
    }
    for (std::size_t k = 0; k < ours.operands.size(); ++k) {
        const std::string& kind = ours.kinds[k];
        const std::optional<Canonical> mine = tarnoOperand(kind, ours.operands[k]);
        if (!mine) {
            findings.add("TARNO operand unreadable", where + " operand " + ours.operands[k]);
            continue;
        }
        const std::string& text = theirs.operands[k];
        std::optional<Canonical> other;
        if (isTarget(kind)) {
            const auto label = listing.labels.find(text);
            if (label == listing.labels.end()) {
                open.push_back({ours.address, ours.length, *mine});
                continue;
            }
            ++findings.targetsFromLabels;
            other = "t:" + hex(label->second, 4);
        } else if (kind == "d" || kind == "e" || kind == "f") {
            other = dis51Direct(text);
        } else if (kind == "b") {
            other = dis51Bit(text);
        } else if (kind == "/b") {
            if (text.starts_with('/'))
                if (const auto bit = dis51Bit(std::string_view(text).substr(1))) other = "/" + *bit;
        } else if (kind == "m" || kind == "#x") {
            if (const auto value = parseDis51Number(std::string_view(text).substr(1)); text.starts_with('#') && value)
                other = "#:" + hex(*value, 4);
        } else {
            other = dis51Literal(text);
        }
        // Where both name a register, the names agree (E0 aside: "ACC" to dis51, "A" to TARNO).
        if ((kind == "d" || kind == "e" || kind == "f") && lookUp(dis51Registers, text) && text != "ACC" &&
            text != ours.operands[k]) {
            findings.add("register name", where + " operand " + std::to_string(k + 1) + ": TARNO " +
                                              ours.operands[k] + ", dis51 " + text);
        }
        if (!other || *other != *mine) {
            findings.add("operand", where + " operand " + std::to_string(k + 1) + ": TARNO " + ours.operands[k] +
                                        " (" + *mine + "), dis51 " + text + " (" + other.value_or("?") + ")");
        }
    }
}

// Each open target gets an image of its own bytes and a NOP at the target
// (with a free byte after each, so that dis51 follows nothing further),
// packed many to an image where they do not touch.
void resolveOpenTargets(const ScratchDirectory& scratch, const MemoryBlock& image, std::vector<OpenTarget> open,
                        Findings& findings) {
    for (int round = 0; !open.empty(); ++round) {
        auto packed = std::make_unique<MemoryBlock>();
        std::vector<bool> loaded(0x10000, false);
        std::vector<bool> taken(0x10000, false);
        std::vector<OpenTarget> placed, later;
        for (const OpenTarget& item : open) {
            const uint16_t target = static_cast<uint16_t>(*parseHexDigits(std::string_view(item.target).substr(2)));
            const uint16_t offset = static_cast<uint16_t>(target - item.address);
            if (offset > 0 && offset < item.length) {
                // A jump into its own bytes: no listing can show a label there.
                ++findings.targetsInsideThemselves;
                continue;
            }
            // A jump to itself needs no NOP: its own line carries the label.
            const bool selfJump = offset == 0;
            std::vector<uint16_t> cells;
            for (unsigned k = 0; k <= item.length; ++k) cells.push_back(static_cast<uint16_t>(item.address + k));
            if (!selfJump) {
                cells.push_back(target);
                cells.push_back(static_cast<uint16_t>(target + 1));
            }
            bool free = target < 0xFFFF;
            for (uint16_t cell : cells) free = free && !taken[cell];
            if (!free) {
                later.push_back(item);
                continue;
            }
            for (uint16_t cell : cells) taken[cell] = true;
            for (unsigned k = 0; k < item.length; ++k) {
                const auto cell = static_cast<uint16_t>(item.address + k);
                (*packed)[cell] = image[cell];
                loaded[cell] = true;
            }
            if (!selfJump) {
                (*packed)[target] = 0x00;
                loaded[target] = true;
            }
            placed.push_back(item);
        }
        if (placed.empty()) {
            for (const OpenTarget& item : later) findings.add("target not resolvable", hex(item.address, 4));
            return;
        }
        std::vector<uint16_t> entries;
        for (const OpenTarget& item : placed) entries.push_back(item.address);
        const Dis51Listing listing = runDis51(scratch, "targets-" + std::to_string(round), *packed, loaded, entries);
        std::map<uint16_t, const Dis51Line*> byAddress;
        for (const Dis51Line& line : listing.lines) byAddress[line.address] = &line;
        for (const OpenTarget& item : placed) {
            const auto line = byAddress.find(item.address);
            const auto label = line == byAddress.end() || line->second->operands.empty()
                                   ? listing.labels.end()
                                   : listing.labels.find(line->second->operands.back());
            if (label == listing.labels.end()) {
                findings.add("target", hex(item.address, 4) + ": TARNO " + item.target + ", dis51 gives no label");
            } else if ("t:" + hex(label->second, 4) != item.target) {
                findings.add("target", hex(item.address, 4) + ": TARNO " + item.target + ", dis51 " +
                                           hex(label->second, 4));
            } else {
                ++findings.targetsFromSecondRound;
            }
        }
        open = std::move(later);
    }
}

TEST(DisassemblerAgainstDis51, RandomImageAgreesInBoundariesMnemonicsAndOperands) {
    if (!onPath("dis51")) GTEST_SKIP() << "dis51 is not installed (Debian package dis51; scripts/install-deps.sh)";
    ScratchDirectory scratch("tarno-dis51");

    auto image = std::make_unique<MemoryBlock>();
    std::mt19937 random(20261223);
    for (uint8_t& byte : *image) byte = static_cast<uint8_t>(random());

    // TARNO's instructions from the start of the window, one after another.
    std::vector<TarnoInstruction> ours;
    for (unsigned address = windowStart;;) {
        TarnoInstruction instruction = tarnoInstruction(*image, static_cast<uint16_t>(address));
        if (address + instruction.length > windowEnd) break;
        address += instruction.length;
        ours.push_back(std::move(instruction));
    }
    std::vector<bool> loaded(0x10000, false);
    for (unsigned address = windowStart; address < windowEnd; ++address) loaded[address] = true;
    std::vector<uint16_t> entries;
    for (const TarnoInstruction& instruction : ours) entries.push_back(instruction.address);
    const Dis51Listing listing = runDis51(scratch, "image", *image, loaded, entries);

    // Every instruction start TARNO found is one dis51 lists, and the lines
    // between the last and the window's end are the bytes left over.
    std::map<uint16_t, const Dis51Line*> theirs;
    for (const Dis51Line& line : listing.lines) theirs[line.address] = &line;
    Findings findings;
    std::vector<OpenTarget> open;
    const uint16_t lastEnd = static_cast<uint16_t>(ours.back().address + ours.back().length);
    for (const auto& [address, line] : theirs) {
        if (address >= lastEnd) continue;
        const auto mine = std::lower_bound(ours.begin(), ours.end(), address,
                                           [](const TarnoInstruction& i, uint16_t a) { return i.address < a; });
        if (mine == ours.end() || mine->address != address) findings.add("boundary", "dis51 has one at " + hex(address, 4));
    }
    for (const TarnoInstruction& instruction : ours) {
        const auto line = theirs.find(instruction.address);
        if (line == theirs.end()) {
            findings.add("boundary", "dis51 has none at " + hex(instruction.address, 4));
            continue;
        }
        compareInstruction(instruction, *line->second, listing, findings, open);
    }
    resolveOpenTargets(scratch, *image, std::move(open), findings);

    EXPECT_EQ(findings.compared, ours.size());
    EXPECT_GT(findings.targetsFromLabels, 1000u);
    EXPECT_GT(findings.targetsFromSecondRound, 1000u);
    std::string report;
    for (const auto& [kind, details] : findings.differences) {
        report += kind + ": " + std::to_string(details.size()) + "\n";
        for (std::size_t k = 0; k < details.size() && k < 8; ++k) report += "    " + details[k] + "\n";
    }
    EXPECT_TRUE(findings.differences.empty()) << findings.compared << " instructions compared\n" << report;
    std::cout << findings.compared << " instructions compared; targets by label " << findings.targetsFromLabels
              << ", by a second round " << findings.targetsFromSecondRound << ", inside themselves "
              << findings.targetsInsideThemselves << "\n";
}

}  // namespace
}  // namespace tarno::test

/*
 * Turns two snapshots into readable difference lines: instruction count and registers first, then
 * internal RAM, then external data. A mismatch adds a line and the comparison carries on; only a
 * wrong-sized external window ends it early. Stop names, serial output, cycles and SFRs play no
 * part.
 */
#include "snapshot.h"

#include <cstdio>

#include "cpu/known_differences.h"

namespace tarno::conformance {

namespace {

// The width is a minimum: 0x1F with 4 digits gives 001F, and a wider value is not cut.
std::string hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

void compareField(std::vector<std::string>& out, const char* name, unsigned t, unsigned s, int digits) {
    if (t != s) out.push_back(std::string(name) + ": tarno " + hex(t, digits) + ", s51 " + hex(s, digits));
}

}  // namespace

std::vector<std::string> compareSnapshots(const Snapshot& tarno, const Snapshot& s51, const XramWindow& window) {
    std::vector<std::string> out;
    if (tarno.instructions != s51.instructions)
        out.push_back("instructions: tarno " + std::to_string(tarno.instructions) + ", s51 " +
                      std::to_string(s51.instructions));
    compareField(out, "PC", tarno.pc, s51.pc, 4);
    compareField(out, "A", tarno.a, s51.a, 2);
    compareField(out, "B", tarno.b, s51.b, 2);
    // Both sides are masked, so bits outside pswComparedBits neither cause a line nor show in its
    // values.
    compareField(out, "PSW", tarno.psw & pswComparedBits, s51.psw & pswComparedBits, 2);
    compareField(out, "SP", tarno.sp, s51.sp, 2);
    compareField(out, "DPTR", tarno.dptr, s51.dptr, 4);
    for (std::size_t i = 0; i < tarno.iram.size(); ++i)
        if (tarno.iram[i] != s51.iram[i])
            out.push_back("IRAM " + hex(static_cast<unsigned>(i), 2) + ": tarno " + hex(tarno.iram[i], 2) +
                          ", s51 " + hex(s51.iram[i], 2));
    // Must precede the loop below, which indexes both vectors up to window.length.
    if (tarno.xram.size() != window.length || s51.xram.size() != window.length) {
        out.push_back("XRAM window: tarno gave " + std::to_string(tarno.xram.size()) + " bytes, s51 " +
                      std::to_string(s51.xram.size()) + ", expected " + std::to_string(window.length));
        return out;
    }
    // Offsets are reported as addresses: start 0x0100 with i = 0x1F prints 011F.
    for (std::size_t i = 0; i < window.length; ++i)
        if (tarno.xram[i] != s51.xram[i])
            out.push_back("XRAM " + hex(static_cast<unsigned>(window.start + i), 4) + ": tarno " +
                          hex(tarno.xram[i], 2) + ", s51 " + hex(s51.xram[i], 2));
    return out;
}

}  // namespace tarno::conformance

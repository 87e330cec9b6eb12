// Writes generated conformance programs as Intel HEX files, or checks that a
// run of the generator places every opcode.
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "../io/hex_records.h"
#include "program_files.h"
#include "program_generator.h"
#include "timed_generator.h"

using namespace tarno::conformance;

// Parses the options, then runs one of two similar loops, for timed or plain programs, over the
// indexes from first to first + count - 1. Each index gets its own seed from programSeed(), so a
// program can be made again by its index without the ones before it. The loops gather what the
// programs place and write files only when --out is given, so writing and checking can be combined
// in one run. The exit code is 0 on success, 1 when a file can't be written or the coverage check
// finds a gap, and 2 for bad arguments.
int main(int argc, char** argv) {
    uint64_t seed = 1, first = 0, count = 1;
    std::string out;
    bool coverage = false;
    bool timed = false;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string_view arg = argv[i];
            // An option that needs a value but stands last matches no branch below and ends in the
            // throw, which prints the usage.
            const bool hasValue = i + 1 < argc;
            // Base 0 takes decimal, hexadecimal and octal numbers: 0x10 is 16 and 010 is 8.
            if (arg == "--seed" && hasValue) seed = std::stoull(argv[++i], nullptr, 0);
            else if (arg == "--first" && hasValue) first = std::stoull(argv[++i], nullptr, 0);
            else if (arg == "--count" && hasValue) count = std::stoull(argv[++i], nullptr, 0);
            else if (arg == "--out" && hasValue) out = argv[++i];
            else if (arg == "--check-coverage") coverage = true;
            else if (arg == "--timed") timed = true;
            else throw std::invalid_argument("argument");
        }
    } catch (const std::exception&) {
        std::cerr << "usage: conformance_gen [--seed N] [--first K] [--count N] [--timed] (--out DIR | --check-coverage)\n";
        return 2;
    }
    if (out.empty() && !coverage) {
        std::cerr << "conformance_gen: give --out DIR or --check-coverage\n";
        return 2;
    }
    if (timed) {
        TimedFeatures features;
        for (uint64_t i = first; i < first + count; ++i) {
            const TimedProgram program = generateTimedProgram(programSeed(seed, i));
            features |= program.features;
            if (out.empty()) continue;
            const std::string path = out + "/timed-" + std::to_string(i) + ".hex";
            if (!writeTextFile(path, tarno::test::intelHex(0, program.code))) {
                std::cerr << "cannot write " << path << '\n';
                return 1;
            }
            std::cout << path << ": ends at " << std::hex << program.end << std::dec
                      << (program.endsInSelfLoop ? " (jump to itself), " : " (A5), ") << program.code.size()
                      << " bytes\n";
        }
        if (!coverage) return 0;
        int missing = 0;
        for (std::size_t f = 0; f < features.size(); ++f) {
            if (features[f]) continue;
            std::cout << "never placed: " << timedFeatureNames[f] << '\n';
            ++missing;
        }
        std::cout << count << " timed programs place " << features.count() << " of the " << features.size()
                  << " features\n";
        return missing == 0 ? 0 : 1;
    }
    std::bitset<256> placed;
    for (uint64_t i = first; i < first + count; ++i) {
        const GeneratedProgram program = generateProgram(programSeed(seed, i));
        // The set is built from instruction starts, so operand and filler bytes that happen to
        // equal an opcode don't count as placed.
        placed |= program.opcodes;
        if (out.empty()) continue;
        const std::string path = out + "/program-" + std::to_string(i) + ".hex";
        if (!writeTextFile(path, tarno::test::intelHex(program.origin, program.code))) {
            std::cerr << "cannot write " << path << '\n';
            return 1;
        }
        std::cout << path << ": entry " << std::hex << program.origin << ", ends at " << program.end << std::dec
                  << ", " << program.code.size() << " bytes\n";
    }
    if (!coverage) return 0;
    int missing = 0;
    // The counter is wider than a byte because it has to reach 256 for the loop to end.
    for (unsigned op = 0; op < 256; ++op) {
        if (placed[op]) continue;
        std::cout << "opcode " << std::hex << op << std::dec << " never placed\n";
        ++missing;
    }
    std::cout << count << " programs place " << placed.count() << " of the 256 opcode values\n";
    return missing == 0 ? 0 : 1;
}

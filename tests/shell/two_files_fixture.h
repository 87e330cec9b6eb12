#pragma once
// The two-file program of c_fixtures/two_files in each memory model it is
// built in, compiled once per test binary.
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "c_program_fixture.h"

namespace tarno::test {

struct TwoFilesBuild {
    const char* name;
    const char* flags;
};
inline void PrintTo(const TwoFilesBuild& build, std::ostream* out) { *out << build.name; }

inline constexpr TwoFilesBuild twoFilesBuilds[] = {
    {"Small", ""},
    {"Medium", "--model-medium"},
    {"Large", "--model-large"},
    {"StackAuto", "--stack-auto"},
};

inline const CompiledC& twoFiles(const TwoFilesBuild& build) {
    static std::map<std::string, std::unique_ptr<CompiledC>> compiled;
    auto& slot = compiled[build.name];
    if (!slot) slot = std::make_unique<CompiledC>("two_files", std::vector<std::string>{"main.c", "util.c"}, build.flags);
    return *slot;
}

}  // namespace tarno::test

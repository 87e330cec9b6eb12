#pragma once
// A C program of tests/shell/c_fixtures compiled with `sdcc --debug` into a
// folder of the test suite's own, loaded into a session with its symbols.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "session_fixture.h"
#include "shell/load_command.h"
#include "support/scratch_directory.h"

namespace tarno::test {

// Builds once per suite; an empty path when SDCC is not there or fails.
class CompiledC {
public:
    explicit CompiledC(const std::string& stem) : folder_("tarno-c") {
        namespace fs = std::filesystem;
        const fs::path source = fs::path(TARNO_SOURCE_DIR) / "tests/shell/c_fixtures" / (stem + ".c");
        fs::copy_file(source, folder_ / (stem + ".c"));
        const std::string command = "cd '" + folder_.string() + "' && sdcc -mmcs51 --debug -o " + stem +
                                    ".ihx " + stem + ".c >build.log 2>&1";
        if (std::system(command.c_str()) == 0) hex_ = (folder_ / (stem + ".ihx")).string();
    }
    // A program of several files, each compiled apart as a project's makefile
    // would and linked into prog.ihx; `flags` go to every compile and the link
    // (a memory model, --stack-auto).
    CompiledC(const std::string& fixtureFolder, const std::vector<std::string>& sources,
              const std::string& flags = "")
        : folder_("tarno-c") {
        namespace fs = std::filesystem;
        const fs::path from = fs::path(TARNO_SOURCE_DIR) / "tests/shell/c_fixtures" / fixtureFolder;
        for (const auto& entry : fs::directory_iterator(from)) fs::copy_file(entry.path(), folder_ / entry.path().filename());
        std::string command = "cd '" + folder_.string() + "'";
        std::string objects;
        for (const auto& source : sources) {
            command += " && sdcc -mmcs51 --debug " + flags + " -c " + source + " >>build.log 2>&1";
            // Appended in two steps: g++ 12 warns, wrongly, of an overlap in " " + string.
            objects += ' ';
            objects += fs::path(source).replace_extension(".rel").string();
        }
        command += " && sdcc -mmcs51 --debug " + flags + " -o prog.ihx" + objects + " >>build.log 2>&1";
        if (std::system(command.c_str()) == 0) hex_ = (folder_ / "prog.ihx").string();
    }
    const std::string& hex() const { return hex_; }
    std::string path(const std::string& name) const { return (folder_ / name).string(); }

private:
    ScratchDirectory folder_;
    std::string hex_;
};

class CProgramTest : public SessionTest {
protected:
    // The program and its symbols, as TARNO finds them beside the HEX file.
    void loadProgram(const CompiledC& program) {
        if (program.hex().empty()) GTEST_SKIP() << "sdcc is not installed or could not build the fixture";
        start();
        session->currentFileName = program.hex();
        ASSERT_TRUE(loadCurrentFile(*session));
        ASSERT_TRUE(session->symbols) << "the symbols beside " << program.hex();
    }
    Machine& machine() { return *session->machine; }
    const ProgramSymbols& symbols() { return *session->symbols; }
    uint16_t addressOf(std::string_view name) {
        const auto found = addressesOfName(symbols(), name);
        EXPECT_FALSE(found.empty()) << name;
        return found.empty() ? 0 : static_cast<uint16_t>(found.front().address);
    }
    // The C line the pc is on, 0 where it has none.
    uint32_t pcLine() {
        const CLine* line = lineAt(symbols(), machine().cpu.pc);
        return line ? line->line : 0;
    }
};

}  // namespace tarno::test

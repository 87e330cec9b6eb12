// The two-file program's symbols as they are spread over its link: one
// listing per module and the map beside the .cdb; a pc in the library's code;
// and symbol files of another build than the HEX file, which are told.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "c_program_fixture.h"
#include "debugger/variable_value.h"
#include "shell/breakpoint_commands.h"
#include "shell/run_control.h"
#include "shell/source_commands.h"
#include "symbols/build_check.h"

namespace tarno::test {
namespace {

struct Build {
    const char* name;
    const char* flags;
};

// The case's name in the list of tests, not its bytes.
void PrintTo(const Build& build, std::ostream* out) { *out << build.name; }

constexpr Build builds[] = {
    {"Small", ""},
    {"Medium", "--model-medium"},
    {"Large", "--model-large"},
    {"StackAuto", "--stack-auto"},
};

std::unique_ptr<CompiledC> twoFiles(const Build& build) {
    return std::make_unique<CompiledC>("two_files", std::vector<std::string>{"main.c", "util.c"}, build.flags);
}

// Runs a shell command; its status, and what it wrote to both streams.
int shell(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return -1;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A batch run of the program; standard error and the JSON report together.
std::string batch(const std::string& arguments) {
    std::string output;
    shell(std::string(TARNO_BINARY) + " --batch " + arguments, output);
    return output;
}

class ModulesTest : public CProgramTest, public ::testing::WithParamInterface<Build> {
protected:
    void SetUp() override { program = twoFiles(GetParam()); }

    // Runs to the main's closing loop, after every call.
    void runToTheEnd() {
        const auto loop = addressesOfLine(symbols(), "main.c", 35);
        ASSERT_FALSE(loop.empty());
        ASSERT_EQ(addBreakpoint(session->breakpoints, loop.front()), AddBreakpoint::Added);
        runProgram(*session, 0);
        ASSERT_EQ(machine().cpu.pc, loop.front());
    }
    std::string shown(std::string_view name) {
        const FoundVariable found = findVariable(symbols(), name, machine().cpu.pc);
        return found.variable ? variableText(machine(), symbols(), *found.variable) : found.problem;
    }
    // The target of the three-byte jump or call at an address.
    uint16_t target(uint16_t at) {
        const auto& code = *machine().program;
        return static_cast<uint16_t>(code[static_cast<uint16_t>(at + 1)] << 8 | code[static_cast<uint16_t>(at + 2)]);
    }
    bool messagesHold(std::string_view text) {
        for (int y = 0; y < 25; ++y)
            if (row(y).find(text) != std::string::npos) return true;
        return false;
    }

    std::unique_ptr<CompiledC> program;
};

TEST_P(ModulesTest, TheBitsOfEveryModuleAreKnownAndRead) {
    loadProgram(*program);
    EXPECT_EQ(shown("ready"), "ready = 0");
    runToTheEnd();
    // bump() sets ready, product() done: both in util.c, whose listing is util.rst.
    EXPECT_EQ(shown("ready"), "ready = 1");
    EXPECT_EQ(shown("done"), "done = 1");
    const Variable* ready = findVariable(symbols(), "ready", 0).variable;
    const Variable* done = findVariable(symbols(), "done", 0).variable;
    ASSERT_TRUE(ready && done && ready->address && done->address);
    EXPECT_NE(*ready->address, *done->address);
}

TEST_P(ModulesTest, TheStartupAndLibraryCodeIsNamed) {
    loadProgram(*program);
    // The reset vector's LJMP goes to the startup of the library, which only the map names.
    ASSERT_EQ((*machine().program)[0], 0x02);
    EXPECT_EQ(addressOf("__sdcc_gsinit_startup"), target(0));
    const CodeLabel* vector = labelAt(symbols(), 0);
    ASSERT_NE(vector, nullptr);
    EXPECT_EQ(vector->name, "__interrupt_vect") << "main.rst's label";
    EXPECT_FALSE(addressesOfName(symbols(), "__sdcc_program_startup").empty());
    const uint16_t mulint = addressOf("__mulint");
    const CodeLabel* product = labelAt(symbols(), addressOf("product"));
    ASSERT_NE(product, nullptr);
    EXPECT_GT(mulint, *product->end) << "in no function of the program";
}

TEST_P(ModulesTest, APcInTheLibraryHasNoCLine) {
    loadProgram(*program);
    const uint16_t mulint = addressOf("__mulint");
    ASSERT_EQ(addBreakpoint(session->breakpoints, mulint), AddBreakpoint::Added);
    runProgram(*session, 0);
    ASSERT_EQ(machine().cpu.pc, mulint);
    EXPECT_EQ(functionContaining(symbols(), mulint), nullptr);
    EXPECT_EQ(lineAt(symbols(), mulint), nullptr);
    codeModeCommand(*session);
    codeModeCommand(*session);
    EXPECT_TRUE(row(0).substr(1, 41).starts_with(" Source: no C line here ")) << row(0);

    // In batch mode: the text report and the JSON.
    char at[8];
    std::snprintf(at, sizeof at, "%04X", mulint);
    const std::string text = batch(program->hex() + " --break " + at);
    EXPECT_NE(text.find("\nIn no function\n"), std::string::npos) << text;
    const std::string json = batch(program->hex() + " --break " + at + " --json 2>/dev/null");
    EXPECT_NE(json.find("\"function\":null,\"c_line\":null"), std::string::npos) << json;
}

// `sdcc -o out/prog.ihx src/main.rel src/util.rel`: the listings are beside
// the objects the map names, not beside the .cdb.
TEST_P(ModulesTest, ListingsAreFoundWhereTheMapSaysTheObjectsWere) {
    if (program->hex().empty()) GTEST_SKIP() << "sdcc is not installed or could not build the fixture";
    const std::string folder = std::filesystem::path(program->hex()).parent_path().string();
    const std::string flags = GetParam().flags;
    std::string log;
    ASSERT_EQ(shell("cd '" + folder + "' && mkdir src out && cp main.c util.c util.h src && sdcc -mmcs51 --debug " + flags +
                        " -c src/main.c -o src/ && sdcc -mmcs51 --debug " + flags + " -c src/util.c -o src/ && " +
                        "sdcc -mmcs51 --debug " + flags + " -o out/prog.ihx src/main.rel src/util.rel",
                    log),
              0)
        << log;
    ASSERT_FALSE(std::filesystem::exists(folder + "/out/main.rst"));
    start();
    session->currentFileName = folder + "/out/prog.ihx";
    ASSERT_TRUE(loadCurrentFile(*session));
    ASSERT_TRUE(session->symbols);
    EXPECT_FALSE(messagesHold(otherBuildLead.substr(0, 16)));
    runToTheEnd();
    EXPECT_EQ(shown("ready"), "ready = 1");
    const CodeLabel* vector = labelAt(symbols(), 0);
    ASSERT_NE(vector, nullptr);
    EXPECT_EQ(vector->name, "__interrupt_vect");
}

TEST_P(ModulesTest, AFreshBuildIsNotToldAsAnother) {
    loadProgram(*program);
    EXPECT_FALSE(messagesHold(otherBuildLead.substr(0, 16)));
    EXPECT_TRUE(messagesHold("Symbols from prog.cdb"));
    const std::string report = batch(program->hex() + " --max 10000");
    EXPECT_EQ(report.find(otherBuildLead.substr(0, 16)), std::string::npos) << report;
}

// The program changed (main grew, so that util.c's functions moved) and
// built again in a way that leaves prog.cdb as it was.
class StaleSymbolsTest : public ModulesTest {
protected:
    void SetUp() override {
        ModulesTest::SetUp();
        if (program->hex().empty()) GTEST_SKIP() << "sdcc is not installed or could not build the fixture";
    }
    void change(const std::string& how) {
        const std::string folder = std::filesystem::path(program->hex()).parent_path().string();
        const std::string flags = GetParam().flags;
        std::string log;
        const std::string edit = "cd '" + folder + "' && sed -i 's/P1 = s;/P1 = s; P2 = s;/' main.c && ";
        if (how == "linked without --debug") {
            ASSERT_EQ(shell(edit + "sdcc -mmcs51 " + flags + " -c main.c && sdcc -mmcs51 " + flags +
                                " -c util.c && sdcc -mmcs51 " + flags + " -o prog.ihx main.rel util.rel",
                            log),
                      0)
                << log;
        } else {
            // Built apart with its own symbols; the HEX file copied over, or the .cdb given by name.
            ASSERT_EQ(shell(edit + "mkdir other && cp main.c util.c util.h other && cd other && sdcc -mmcs51 --debug " +
                                flags + " -c main.c && sdcc -mmcs51 --debug " + flags + " -c util.c && sdcc -mmcs51 --debug " +
                                flags + " -o prog.ihx main.rel util.rel",
                            log),
                      0)
                << log;
            if (how == "HEX file copied") {
                ASSERT_EQ(shell("cp '" + folder + "/other/prog.ihx' '" + folder + "'", log), 0);
            }
        }
    }
    std::string otherCdb() const { return (std::filesystem::path(program->hex()).parent_path() / "other/prog.cdb").string(); }
    void expectTold(const std::string& symbolsOption) {
        start();
        session->currentFileName = program->hex();
        if (!symbolsOption.empty()) session->symbolsFile = symbolsOption;
        ASSERT_TRUE(loadCurrentFile(*session));
        ASSERT_TRUE(session->symbols) << "the symbols are kept, as the only ones there are";
        EXPECT_TRUE(messagesHold(otherBuildLead)) << row(21) << "\n" << row(22) << "\n" << row(23);
        const std::string report =
            batch(program->hex() + (symbolsOption.empty() ? "" : " --symbols " + symbolsOption) + " --max 10");
        const auto lead = report.find(otherBuildLead);
        ASSERT_NE(lead, std::string::npos) << report;
        EXPECT_EQ(report.find(otherBuildLead, lead + 1), std::string::npos) << "one line: " << report;
        EXPECT_NE(report.find("Stopped at "), std::string::npos) << "and the run goes on: " << report;
    }
};

TEST_P(StaleSymbolsTest, ACdbLeftFromTheBuildBeforeIsTold) {
    change("linked without --debug");
    expectTold("");
    // The listings, of this build, place util.c's functions elsewhere.
    const std::string report = batch(program->hex() + " --max 1");
    EXPECT_NE(report.find(std::string(otherBuildLead) + "prog.cdb puts "), std::string::npos) << report;
}

TEST_P(StaleSymbolsTest, AHexFileOfAnotherBuildIsTold) {
    change("HEX file copied");
    expectTold("");
}

TEST_P(StaleSymbolsTest, TheCdbOfAnotherBuildGivenByNameIsTold) {
    change("built apart");
    expectTold(otherCdb());
}

INSTANTIATE_TEST_SUITE_P(Builds, ModulesTest, ::testing::ValuesIn(builds),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Builds, StaleSymbolsTest, ::testing::ValuesIn(builds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarno::test

// The symbol table against SDCC's own output: C fixtures compiled with
// `sdcc --debug` while the test runs, their .cdb held to their .rst and to
// the instructions of their HEX file, and batch runs that break by name.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <memory>
#include <sstream>
#include <string>

#include "cpu/opcode_table.h"
#include "io/hex_loader.h"
#include "support/scratch_directory.h"
#include "symbols/symbol_files.h"
#include "symbols/symbol_parsers.h"

namespace tarno {
namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a shell command, gives its exit status and what it wrote.
int run(const std::string& command, std::string& output) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen((command + " 2>&1").c_str(), "r"), ::pclose);
    if (!pipe) return -1;
    char buffer[4096];
    output.clear();
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get())) output.append(buffer, n);
    const int status = ::pclose(pipe.release());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool haveSdcc() {
    std::string ignored;
    return run("command -v sdcc", ignored) == 0;
}

// The README's worked example is the demo fixture, so that what it shows is what is tested.
std::string fixtureSource(const std::string& name) {
    if (name == "demo") return std::string(TARNO_SOURCE_DIR) + "/examples/c_demo/demo.c";
    return std::string(TARNO_SOURCE_DIR) + "/tests/symbols/fixtures/" + name + ".c";
}

class SdccFixture : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (!haveSdcc()) GTEST_SKIP() << "sdcc is not installed (Debian package sdcc)";
        const std::string name = GetParam();
        const std::string source = fixtureSource(name);
        ihx_ = (scratch_ / (name + ".ihx")).string();
        std::string log;
        ASSERT_EQ(run("cd " + scratch_.string() + " && sdcc -mmcs51 --debug -o " + ihx_ + " " + source, log), 0) << log;
        cdb_ = parseCdb(readFile((scratch_ / (name + ".cdb")).string()));
        rst_ = parseRst(readFile((scratch_ / (name + ".rst")).string()));
        ASSERT_TRUE(cdb_.symbols) << cdb_.error;
        ASSERT_TRUE(rst_.symbols) << rst_.error;
        program_ = std::make_unique<MemoryBlock>();
        program_->fill(0);
        uint16_t pc = 0;
        ASSERT_EQ(loadProgramFile(ihx_, *program_, pc, [](std::string_view) {}).outcome, LoadOutcome::Loaded);
    }

    // The addresses where instructions begin, walked from every function start.
    std::set<uint16_t> instructionStarts() const {
        std::set<uint16_t> starts;
        for (const CodeLabel* f : cdb_.symbols->functions()) {
            for (uint32_t a = f->address; a <= f->end.value_or(f->address); a += opcodeFacts((*program_)[static_cast<uint16_t>(a)]).length)
                starts.insert(static_cast<uint16_t>(a));
        }
        return starts;
    }

    test::ScratchDirectory scratch_{"tarno-sdcc"};
    std::string ihx_;
    SymbolParse cdb_;
    SymbolParse rst_;
    std::unique_ptr<MemoryBlock> program_;
};

TEST_P(SdccFixture, EveryLineRecordInAFunctionIsAnInstructionStart) {
    const auto starts = instructionStarts();
    std::size_t checked = 0;
    for (const CLine& line : cdb_.symbols->cLines) {
        if (line.function < 0) continue;  // initialisers in the startup code
        EXPECT_TRUE(starts.count(line.address)) << line.file << ":" << line.line << " at " << std::hex << line.address;
        ++checked;
    }
    EXPECT_GT(checked, 5u);
}

// The first address of each line as the .cdb has it and as the listing's
// comments place it. SDCC keeps only the last of two records of one name,
// so a closing brace's record stands at the RET while the listing puts the
// epilogue under it; and a function's header line may share the first
// statement's address and lose it there. Those are the known cases.
TEST_P(SdccFixture, FirstAddressOfEachLineAgreesWithTheListing) {
    std::map<std::pair<std::string, uint32_t>, uint16_t> fromCdb, fromRst;
    for (const CLine& l : cdb_.symbols->cLines) {
        if (l.function < 0) continue;
        auto [it, fresh] = fromCdb.emplace(std::pair(l.file, l.line), l.address);
        if (!fresh) it->second = std::min(it->second, l.address);
    }
    for (const CLine& l : rst_.symbols->cLines) {
        auto [it, fresh] = fromRst.emplace(std::pair(l.file, l.line), l.address);
        if (!fresh) it->second = std::min(it->second, l.address);
    }
    std::size_t agreed = 0;
    for (const auto& [key, address] : fromCdb) {
        const auto other = fromRst.find(key);
        if (other == fromRst.end()) continue;  // a line without code of its own: the listing has its marker on no instruction
        if (other->second == address) {
            ++agreed;
            continue;
        }
        // The known exception: a closing brace, whose record the .cdb keeps at the RET only.
        const CodeLabel* f = functionContaining(*cdb_.symbols, address);
        ASSERT_NE(f, nullptr) << key.first << ":" << key.second;
        EXPECT_EQ(f->end, address) << key.first << ":" << key.second << " cdb " << std::hex << address << " rst "
                                   << other->second;
    }
    EXPECT_GT(agreed, 5u);
}

TEST_P(SdccFixture, BatchBreaksOnMainAndOnACLine) {
    const ProgramSymbols& s = *cdb_.symbols;
    const auto main = addressesOfName(s, "main");
    ASSERT_FALSE(main.empty());
    std::string out;
    ASSERT_EQ(run(std::string(TARNO_BINARY) + " --batch " + ihx_ + " --break main --max 1000000 --json 2>/dev/null", out), 0) << out;
    EXPECT_NE(out.find("\"pc\":" + std::to_string(main.front().address) + ","), std::string::npos) << out;
    EXPECT_NE(out.find("\"function\":\"main\""), std::string::npos) << out;

    // A line of main that the run reaches, its first address taken from the listing, not the .cdb.
    const std::map<std::string, uint32_t> reachedLine = {{"demo", 41}, {"loops", 28}};
    const CLine* target = nullptr;
    for (const CLine& l : rst_.symbols->cLines)
        if (l.line == reachedLine.at(GetParam()) && (target == nullptr || l.address < target->address)) target = &l;
    ASSERT_NE(target, nullptr);
    const std::string where = target->file + ":" + std::to_string(target->line);
    ASSERT_EQ(run(std::string(TARNO_BINARY) + " --batch " + ihx_ + " --break " + where + " --max 1000000 --json 2>/dev/null", out), 0) << out;
    EXPECT_NE(out.find("\"pc\":" + std::to_string(target->address) + ","), std::string::npos) << where << " " << out;
    EXPECT_NE(out.find("\"c_line\":\"" + where + "\""), std::string::npos) << out;

    EXPECT_NE(run(std::string(TARNO_BINARY) + " --batch " + ihx_ + " --break no_such_name --max 10", out), 0);
    EXPECT_NE(out.find("No symbol no_such_name"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SdccFixture, ::testing::Values("demo", "loops"),
                         [](const auto& info) { return std::string(info.param); });

// A C line with two addresses: a for header before the body and after it.
TEST(SdccFixtureLines, ForHeaderHasTwoAddressesAndBreakSetsBoth) {
    if (!haveSdcc()) GTEST_SKIP() << "sdcc is not installed (Debian package sdcc)";
    test::ScratchDirectory scratch("tarno-sdcc");
    const std::string ihx = (scratch / "demo.ihx").string();
    std::string log;
    ASSERT_EQ(run("cd " + scratch.string() + " && sdcc -mmcs51 --debug -o " + ihx + " " + TARNO_SOURCE_DIR +
                      "/examples/c_demo/demo.c", log), 0) << log;
    const SymbolLoad load = loadSymbolsBeside(ihx);
    ASSERT_TRUE(load.symbols) << load.message;
    const auto addresses = addressesOfLine(*load.symbols, "demo.c", 30);
    ASSERT_EQ(addresses.size(), 2u);
    // The second address (the increment after the body) is where the run stops after the first pass.
    std::string out;
    ASSERT_EQ(run(std::string(TARNO_BINARY) + " --batch " + ihx + " --break demo.c:30 --break demo.c:31 --max 1000000 2>&1", log), 0);
    (void)out;
    EXPECT_NE(log.find("In sum_to at demo.c:30"), std::string::npos) << log;
}

}  // namespace
}  // namespace tarno

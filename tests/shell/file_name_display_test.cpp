// File names as users have them: UTF-8 (or any bytes) on disk, shown in
// CP437 in the message window, typed in CP437 keys into the L field.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "shell/command_loop.h"
#include "session_fixture.h"

namespace tarno {
namespace {

// A three-byte program at 0300, in a directory of the test's own that is the
// current one, so that the names stay short.
class FileNameTest : public test::SessionTest {
protected:
    void SetUp() override { previous_ = std::filesystem::current_path(); }
    void TearDown() override { std::filesystem::current_path(previous_); }

    void writeProgram(const std::string& name) {
        const std::string path = writeFile(name, ":03030000020000F8\n:00000001FF\n");
        std::filesystem::current_path(std::filesystem::path(path).parent_path());
    }

    // The codes of a message-window row from its first inner column.
    std::string codesAt(int y, std::size_t length) {
        session->console.refresh();
        std::string codes;
        for (std::size_t x = 1; x <= length; ++x) codes += static_cast<char>(terminal.ch(static_cast<int>(x), y));
        return codes;
    }

private:
    std::filesystem::path previous_;
};

struct NameCase {
    const char* name;
    std::string onDisk;
    std::string shown;  // in CP437
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class NamesShown : public FileNameTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NamesShown, ByTheirCp437CodesAndTheFileIsOpenedByItsBytes) {
    const NameCase& c = GetParam();
    writeProgram(c.onDisk);
    start({c.onDisk});
    EXPECT_EQ(session->currentFileName, c.onDisk);
    EXPECT_EQ(session->machine->cpu.pc, 0x0300) << "the file was not opened by its own name";
    const std::string report = c.shown + ": 3 bytes loaded";
    EXPECT_EQ(codesAt(20, report.size()), report);
}

INSTANTIATE_TEST_SUITE_P(
    FileName, NamesShown,
    ::testing::Values(NameCase{"Umlaut", "pr\xc3\xbc" "f.hex", "pr\x81" "f.hex"},
                      NameCase{"AccentsAndSharpS", "\xc3\xa9t\xc3\xa9_gro\xc3\x9f.hex", "\x82t\x82_gro\xe1.hex"},
                      NameCase{"NoCp437Code", "\xe2\x82\xac" "uro.hex", "?uro.hex"},
                      NameCase{"Latin1Bytes", "pr\xfc" "f.hex", "pr?f.hex"},
                      NameCase{"Ascii", "plain.hex", "plain.hex"},
                      // A BEL, a CR or an escape sequence would beep or garble the window.
                      NameCase{"ControlBytesEscaped", "a\x1b[2J\x07\r.hex", "a\\x1B[2J\\x07\\r.hex"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileNameTest, TheLoadFieldTakesCp437KeysAndOpensTheUtf8Name) {
    writeProgram("pr\xc3\xbc" "f.hex");
    start();
    terminal.pushKey(key::PgUp);
    terminal.pushKeys("pr");
    terminal.pushKey(0x81);  // ü, as the key decoder gives it
    terminal.pushKeys("f.hex");
    terminal.pushKey(key::Enter);
    EXPECT_EQ(executeCommand(*session, 'L'), CommandFinish::Refresh);
    EXPECT_EQ(session->currentFileName, "pr\xc3\xbc" "f.hex");
    EXPECT_EQ(session->machine->cpu.pc, 0x0300);
    EXPECT_EQ(codesAt(21, 24), "pr\x81" "f.hex: 3 bytes loaded");
}

TEST_F(FileNameTest, TheLimitOnTheCommandLineCountsBytesAsThePathDoes) {
    std::string name;
    for (std::size_t i = 0; i < maxFileNameBytes / 2; ++i) name += "\xc3\xbc";  // 2047 characters, 4094 bytes
    name += "x";
    const std::string longer = name + "y";
    const std::vector<std::string_view> fits{name}, tooLong{longer};
    EXPECT_FALSE(commandLineError(parseOptions(fits)));
    EXPECT_TRUE(commandLineError(parseOptions(tooLong)));
}

}  // namespace
}  // namespace tarno

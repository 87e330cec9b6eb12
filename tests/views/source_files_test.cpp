/*
 * Checks how source text is cut into displayable lines and how files are looked up beside a symbol
 * file. A lookup gives the lines or a null pointer, and each failure leaves one complaint that
 * stays queued until it is taken.
 */
#include "views/source_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/scratch_directory.h"

namespace tarno::test {
namespace {

TEST(SourceFiles, LinesAreKeptAsTheWindowShowsThem) {
    const auto lines = sourceLines("a\tb\r\nx\x01\xC3\xA9\n" + std::string(300, 'y') + "\n\nlast");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "a   b") << "a tab to the next fourth column, CR dropped";
    EXPECT_EQ(lines[1], "x???") << "control and non-ASCII bytes";
    EXPECT_EQ(lines[2].size(), longestSourceLine);
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "last");
    // A final newline ends the last line and does not open an empty one after it.
    EXPECT_EQ(sourceLines("one\n").size(), 1u);
}

TEST(SourceFiles, FilesThatCannotBeShownAreToldOnceEachAndNeverHoldTheReadUp) {
    ScratchDirectory folder("tarno-src");
    folder.write("good.c", "int x;\nint y;\n");
    // The length is passed because the zero byte would otherwise end the string after "int".
    folder.write("binary.c", std::string("int\0x", 5));
    folder.write("huge.c", std::string(largestSourceFile + 1, 'a'));
    // Opening a FIFO for reading normally blocks until a writer appears, so a lookup that simply
    // opened it would hang the test.
    ASSERT_EQ(::mkfifo((folder / "pipe.c").c_str(), 0600), 0);
    SourceFiles sources;
    // The symbol file itself is not created here; its path is enough to find the sources in the
    // same folder.
    sources.followSymbolFile((folder / "prog.cdb").string());
    const auto* good = sources.lines("good.c");
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->at(1), "int y;");
    // The second round must fail again without queuing a second complaint.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(sources.lines("missing.c"), nullptr);
        EXPECT_EQ(sources.lines("binary.c"), nullptr);
        EXPECT_EQ(sources.lines("huge.c"), nullptr);
        EXPECT_EQ(sources.lines("pipe.c"), nullptr);
    }
    const std::vector<std::string> told{"missing.c: No such file or directory", "binary.c: not a text file",
                                        "huge.c: too large to show", "pipe.c: not a regular file"};
    EXPECT_EQ(sources.takeComplaints(), told);
    EXPECT_TRUE(sources.takeComplaints().empty());
    // Forgotten with a new load: read, and told, again.
    sources.forget();
    sources.followSymbolFile((folder / "prog.cdb").string());
    EXPECT_EQ(sources.lines("missing.c"), nullptr);
    EXPECT_EQ(sources.takeComplaints().size(), 1u);
}

}  // namespace
}  // namespace tarno::test

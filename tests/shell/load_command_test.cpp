/*
 * Runs loads of Intel HEX files through a session with a scripted terminal, then checks the screen
 * rows, the program memory, the program counter and the remembered file name. A file reaches the
 * load either as a start-up argument or as keys queued before loadCommand is called, because the
 * command takes its input from that queue. Some tests use paths that cannot be read as a program,
 * a FIFO among them, and check the refusal. The others start on a small known program, so that
 * what a second load changes or leaves alone can be compared. Progress display is tested by
 * replacing the session's clock, so no test depends on real loading time.
 */
#include "shell/load_command.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "../io/hex_records.h"
#include "session_fixture.h"
#include "shell/shown_file_name.h"
#include "support/patience.h"
#include "support/scratch_directory.h"

namespace tarno {
namespace {

// A FIFO under a short name, so that the report shows it whole.
class Fifo {
public:
    // The process id keeps test processes running at once from sharing a name; a leftover under
    // the same name is removed first, since mkfifo fails on an existing path.
    Fifo() : path_("/tmp/tarno-fifo-" + std::to_string(::getpid()) + ".hex") {
        ::unlink(path_.c_str());
        EXPECT_EQ(::mkfifo(path_.c_str(), 0600), 0);
    }
    ~Fifo() { ::unlink(path_.c_str()); }
    const std::string& path() const { return path_; }

    // Runs what may open the FIFO; a load that waits for a writer is failed
    // and then let go by a writer that comes and goes.
    template <typename F>
    void runWithoutWaiting(F&& run) const {
        // The work runs on its own thread because opening a FIFO for reading blocks until a writer
        // opens it, which would hang the test instead of failing it.
        auto running = std::async(std::launch::async, std::forward<F>(run));
        if (running.wait_for(test::patience) == std::future_status::timeout) {
            ADD_FAILURE() << "opening the FIFO waits for a writer";
            // Opening the write end lets the blocked reader's open return, and closing it gives
            // that reader end of file. Without this, the wait in get() below would not end.
            const int writer = ::open(path_.c_str(), O_WRONLY);
            if (writer >= 0) ::close(writer);
        }
        // Waits for the thread to finish, so the objects the callable refers to are free to use
        // again, and rethrows any exception it threw.
        running.get();
    }

private:
    std::string path_;
};

using LoadCommandTest = test::SessionTest;

TEST_F(LoadCommandTest, FifoNamedAtStartUpIsRefused) {
    const Fifo fifo;
    fifo.runWithoutWaiting([&] { start({fifo.path()}); });
    // 39 is the length of the text after the path, from the colon to the closing parenthesis; the
    // substr starts at 1 to leave out column 0.
    EXPECT_EQ(row(20).substr(1, fifo.path().size() + 39),
              fifo.path() + ": Unable to access (not a regular file)");
    // The help hint on the next row shows that start-up went on after the refusal.
    EXPECT_EQ(row(21).substr(1, 17), "Press F1 for help");
}

TEST_F(LoadCommandTest, FifoTypedAtTheLoadPromptIsRefused) {
    const Fifo fifo;
    start();
    terminal.pushKey(key::PgUp);
    terminal.pushKeys(fifo.path());
    terminal.pushKey(key::Enter);
    fifo.runWithoutWaiting([&] { EXPECT_EQ(loadCommand(*session), CommandFinish::Refresh); });
    EXPECT_EQ(row(21).substr(1, fifo.path().size() + 39),
              fifo.path() + ": Unable to access (not a regular file)");
    EXPECT_EQ(session->console.activeWindow(), session->windows.messages);
}

TEST_F(LoadCommandTest, ReadErrorIsReportedInTheMessageWindow) {
    start();
    terminal.pushKey(key::PgUp);
    // This path opens without error, but reading at offset 0 fails with EIO because nothing is
    // mapped at address 0. That reaches the read error rather than the open error.
    terminal.pushKeys("/proc/self/mem");
    terminal.pushKey(key::Enter);
    EXPECT_EQ(loadCommand(*session), CommandFinish::Refresh);
    EXPECT_EQ(row(21).substr(1, 53), "/proc/self/mem: Unable to access (Input/output error)");
    EXPECT_EQ(session->machine->cpu.pc, 0x0000);
}

// The L command on files of the test's own: a program is loaded first, so
// that what a failed load would change can be seen.
class LoadFiles : public test::SessionTest {
protected:
    const test::ScratchDirectory directory{"tarno-load"};

    // Starts on a program of 3 bytes at 0300 and puts the code window elsewhere.
    void startOnAProgram() {
        first = directory.write("first.hex", test::intelRecord(0x0300, {0x02, 0x00, 0x00}) + test::intelEnd);
        start({first});
        ASSERT_EQ(session->machine->cpu.pc, 0x0300);
        // Differs from the program's 0300, so a load that moves the code window can be told from
        // one that leaves it.
        session->positions.codeWindowStart = 0x0800;
        // Taken after the start-up load, as the reference for what memory must still hold after a
        // failed one.
        program = *session->machine->program;
    }
    void typeIntoTheField(const std::string& name) {
        terminal.pushKeys(name);  // the remembered name stands selected: typing replaces it
        terminal.pushKey(key::Enter);
    }

    // Path of the start-up program, set by startOnAProgram and empty before it.
    std::string first;
    MemoryBlock program{};
};

TEST_F(LoadFiles, AFileThatFailsHalfWayChangesNothing) {
    startOnAProgram();
    std::string text;
    for (uint16_t i = 0; i < 8; ++i) text += test::intelRecord(static_cast<uint16_t>(i * 16), {0xAA, 0xBB});
    const std::string bad = directory.write("bad.hex", text + test::intelRecord(0x0200, {1}, 0x00, 1) + test::intelEnd);
    typeIntoTheField(bad);
    EXPECT_EQ(loadCommand(*session), CommandFinish::Refresh);
    const std::string shown = shownFileName(bad) + ": Bad checksum (line 9)";
    EXPECT_EQ(row(22).substr(1, shown.size()), shown);
    EXPECT_TRUE(*session->machine->program == program) << "records before the bad one were stored";
    EXPECT_EQ(session->machine->cpu.pc, 0x0300);
    EXPECT_EQ(session->positions.codeWindowStart, 0x0800);
    EXPECT_EQ(session->currentFileName, first) << "the name is still that of the program in memory";
}

TEST_F(LoadFiles, AGoodFileAfterwardsLoadsAsUsual) {
    startOnAProgram();
    const std::string good = directory.write("good.hex", test::intelRecord(0x0040, {0x11}) + test::intelEnd);
    typeIntoTheField(good);
    EXPECT_EQ(loadCommand(*session), CommandFinish::Refresh);
    EXPECT_EQ(session->currentFileName, good);
    // Both the program counter and the code window go to the new file's address, away from 0300
    // and 0800.
    EXPECT_EQ(session->machine->cpu.pc, 0x0040);
    EXPECT_EQ(session->positions.codeWindowStart, 0x0040);
    EXPECT_EQ((*session->machine->program)[0x0300], 0x02) << "memory no record covers keeps its contents";
}

// A path deeper than the old 49-character field, as build folders are.
std::string deepFolder(const test::ScratchDirectory& directory) {
    auto folder = directory / "a-build-folder-of-some-depth";
    folder /= "with/several/levels/of/sub-folders/below/it";
    std::filesystem::create_directories(folder);
    return folder.string();
}

TEST_F(LoadFiles, ALongPathLoadsFromTheCommandLineAndShowsShortenedInTheMiddle) {
    const std::string folder = deepFolder(directory);
    const std::string path = folder + "/program-with-a-long-name.hex";
    ASSERT_GT(path.size(), 120u);
    // write takes a name relative to the scratch directory, so the directory and the slash after
    // it are cut off the full path.
    directory.write(path.substr(directory.string().size() + 1), test::intelRecord(0x0123, {0x22}) + test::intelEnd);
    start({path});
    EXPECT_EQ(session->currentFileName, path);
    EXPECT_EQ(session->machine->cpu.pc, 0x0123);
    // 20 characters, three dots and the last 26 make 49 in all, and the end of the file name stays
    // visible.
    const std::string shown = path.substr(0, 20) + "..." + path.substr(path.size() - 26);
    EXPECT_EQ(shownFileName(path), shown);
    EXPECT_EQ(row(20).substr(1, shown.size() + 16), shown + ": 1 bytes loaded");
}

TEST_F(LoadFiles, ALongPathTypedIntoTheFieldLoads) {
    startOnAProgram();
    const std::string path = deepFolder(directory) + "/typed.hex";
    directory.write(path.substr(directory.string().size() + 1), test::intelRecord(0x0456, {0x33}) + test::intelEnd);
    typeIntoTheField(path);
    EXPECT_EQ(loadCommand(*session), CommandFinish::Refresh);
    EXPECT_EQ(session->currentFileName, path);
    EXPECT_EQ(session->machine->cpu.pc, 0x0456);
}

TEST_F(LoadFiles, TypingAShorterNameLeavesNoTailOfTheOldOne) {
    startOnAProgram();
    const std::string shorter = directory.write("f.hex", test::intelRecord(0x0010, {0x44}) + test::intelEnd);
    // Guards the premise: f.hex is four characters shorter than first.hex, so typing over the old
    // name without clearing it would leave f.hex.hex.
    ASSERT_LT(shorter.size(), first.size());
    typeIntoTheField(shorter);
    EXPECT_EQ(loadCommand(*session), CommandFinish::Refresh);
    EXPECT_EQ(session->currentFileName, shorter);
    EXPECT_EQ(session->machine->cpu.pc, 0x0010);
}

TEST_F(LoadFiles, AfterTheHelpPageTypingStillReplacesTheName) {
    startOnAProgram();
    const std::string other = directory.write("other.hex", test::intelRecord(0x0020, {0x55}) + test::intelEnd);
    // The help page is opened and left while the field is waiting, before any character of the new
    // name arrives.
    terminal.pushKey(key::F1);
    terminal.pushKey(key::Esc);
    typeIntoTheField(other);
    EXPECT_EQ(loadCommand(*session), CommandFinish::Refresh);
    EXPECT_EQ(session->currentFileName, other);
}

TEST_F(LoadFiles, ASlowLoadShowsItsProgressAndThenItsOutcome) {
    startOnAProgram();
    // About 180 KB, a dozen reads; the clock moves 200 ms at each look, so the
    // first look is before the half second and the ones after it show.
    const std::string text = test::intelDataRecords(0x0000, std::vector<uint8_t>(0x10000, 0x5A)) +
                             test::intelDataRecords(0x0000, std::vector<uint8_t>(0x4000, 0x5A)) + test::intelEnd;
    const std::string big = directory.write("big.hex", text);
    std::vector<std::string> seen;
    auto now = std::chrono::steady_clock::time_point{};
    // Each look at the clock first records the message row, so it sees what was drawn since the
    // look before. The lambda refers to locals of this test and must not be called after it ends.
    session->loadTiming.now = [&] {
        seen.push_back(terminal.text(22));
        now += std::chrono::milliseconds(200);
        return now;
    };
    typeIntoTheField(big);
    EXPECT_EQ(loadCommand(*session), CommandFinish::Refresh);
    const std::string name = shownFileName(big) + ": ";
    std::vector<int> percentages;
    for (const std::string& line : seen) {
        const std::size_t at = line.find(name + "loading ");
        // Looks made before progress appears find no such text and are skipped.
        if (at == std::string::npos) continue;
        // Skips the name and the 8 characters of "loading "; stoi then stops at the first
        // character that is not a digit.
        percentages.push_back(std::stoi(line.substr(at + name.size() + 8)));
    }
    ASSERT_GE(percentages.size(), 3u) << "progress was not shown while the file was read";
    // Equal neighbours pass, as two looks may see the same percentage.
    EXPECT_TRUE(std::is_sorted(percentages.begin(), percentages.end()));
    EXPECT_GT(percentages.front(), 0);
    EXPECT_LT(percentages.front(), 50);
    // 65536 + 16384 = 81920: the second block goes over addresses 0000 to 3FFF again, and its
    // bytes are counted again.
    const std::string outcome = name + "81920 bytes loaded";
    // The extra column must be blank, which shows that no end of a longer progress line is left
    // behind.
    EXPECT_EQ(row(22).substr(1, outcome.size() + 1), outcome + " ") << "the outcome replaces the progress";
}

TEST_F(LoadFiles, AQuickLoadShowsNoProgress) {
    startOnAProgram();
    const std::string text = test::intelDataRecords(0x0000, std::vector<uint8_t>(0x10000, 0x5A)) + test::intelEnd;
    const std::string file = directory.write("quick.hex", text);
    bool shownProgress = false;
    auto now = std::chrono::steady_clock::time_point{};
    session->loadTiming.now = [&] {
        // Gathered at every look, because the outcome overwrites the row and a check after the
        // load would miss progress shown on the way.
        shownProgress |= terminal.text(22).find("loading") != std::string::npos;
        // At 10 ms a look, about fifty looks would be needed to reach the half second, far more
        // than the reads of this file.
        now += std::chrono::milliseconds(10);
        return now;
    };
    typeIntoTheField(file);
    EXPECT_EQ(loadCommand(*session), CommandFinish::Refresh);
    EXPECT_FALSE(shownProgress);
}

}  // namespace
}  // namespace tarno

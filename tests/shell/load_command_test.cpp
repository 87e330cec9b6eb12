#include "shell/load_command.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

#include "session_fixture.h"

namespace tarno {
namespace {

// A FIFO under a short name, so that it fits the 49-character name field.
class Fifo {
public:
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
        auto running = std::async(std::launch::async, std::forward<F>(run));
        if (running.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
            ADD_FAILURE() << "opening the FIFO waits for a writer";
            const int writer = ::open(path_.c_str(), O_WRONLY);
            if (writer >= 0) ::close(writer);
        }
        running.get();
    }

private:
    std::string path_;
};

using LoadCommandTest = test::SessionTest;

TEST_F(LoadCommandTest, FifoNamedAtStartUpIsRefused) {
    const Fifo fifo;
    fifo.runWithoutWaiting([&] { start({fifo.path()}); });
    EXPECT_EQ(row(20).substr(1, fifo.path().size() + 39),
              fifo.path() + ": Unable to access (not a regular file)");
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
    terminal.pushKeys("/proc/self/mem");
    terminal.pushKey(key::Enter);
    EXPECT_EQ(loadCommand(*session), CommandFinish::Refresh);
    EXPECT_EQ(row(21).substr(1, 53), "/proc/self/mem: Unable to access (Input/output error)");
    EXPECT_EQ(session->machine->cpu.pc, 0x0000);
}

}  // namespace
}  // namespace tarno

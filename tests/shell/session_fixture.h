#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/scripted_terminal.h"
#include "shell/session.h"
#include "shell/startup.h"
#include "support/scratch_directory.h"

namespace tarno::test {

// A session started on a scripted terminal; the banner wait is ended by a key
// queued in front of whatever the test queues.
class SessionTest : public ::testing::Test {
protected:
    ScriptedTerminal terminal;
    std::unique_ptr<Session> session;

    void start(std::vector<std::string_view> args = {}) {
        session = std::make_unique<Session>(terminal, parseOptions(args));
        terminal.pushKey('x');
        startUp(*session);
        ASSERT_EQ(terminal.keysLeft(), 0u) << "start-up left keys for the command loop";
    }

    template <typename F>
    void freezeWhenKeysRunOut(F&& run) {
        terminal.setIdleLimit(1);
        EXPECT_THROW(run(), std::runtime_error) << "the code under test returned instead of waiting";
    }

    std::string row(int y) {
        session->console.refresh();
        return terminal.text(y);
    }
    std::string shownAt(int x, int y, std::size_t length) const { return terminal.text(y).substr(x, length); }

    // A file in a directory of this test's own, removed with the fixture.
    std::string writeFile(const std::string& name, const std::string& contents) {
        if (!files) files.emplace("tarno");
        const auto path = *files / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << contents;
        return path.string();
    }

private:
    std::optional<ScratchDirectory> files;
};

}  // namespace tarno::test

#pragma once
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "console/console.h"
#include "console/scripted_terminal.h"

namespace tarno::test {

// A console on a scripted terminal. freezeWhenKeysRunOut runs code that waits
// for keys until the queue is empty; the last screen shown is then the one
// the user would be looking at, with the prompt or page still open.
class ScriptedConsoleTest : public ::testing::Test {
protected:
    ScriptedTerminal terminal;
    Console console{terminal};

    template <typename F>
    void freezeWhenKeysRunOut(F&& run) {
        terminal.setIdleLimit(1);
        EXPECT_THROW(run(), std::runtime_error) << "the code under test returned instead of waiting";
    }

    std::string row(int y) const { return terminal.text(y); }
    // Text on the last shown screen at (x, y).
    std::string at(int x, int y, std::size_t length) const { return terminal.text(y).substr(x, length); }
    std::string screenNow() {
        console.refresh();
        return terminal.dump();
    }
};

}  // namespace tarno::test

#pragma once
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/scripted_terminal.h"

namespace tarno::test {

// A console on a scripted terminal, with the screen pre-filled by a pattern so
// that what a window changes, saves and restores can be seen.
class ConsoleTest : public ::testing::Test {
protected:
    ConsoleTest() : console(terminal) {}

    void fillPattern() {
        for (int y = 0; y < screenRows; ++y) {
            for (int x = 0; x < screenColumns; ++x) {
                console.screen().at(x, y) = Cell{static_cast<uint8_t>('a' + (x + y) % 26), static_cast<uint8_t>(0x10 + y % 7)};
            }
        }
    }

    Cell cell(int x, int y) const { return console.screen().at(x, y); }

    // The characters of the screen row from column x, n cells long.
    std::string row(int y, int x = 0, int n = screenColumns) const {
        std::string out;
        for (int i = x; i < x + n && i < screenColumns; ++i) out += static_cast<char>(console.screen().at(i, y).ch);
        return out;
    }

    ScriptedTerminal terminal;
    Console console;
};

}  // namespace tarno::test

#include <algorithm>
#include <iostream>
#include <new>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "console/escape_controls.h"
#include "console/ncurses_terminal.h"
#include "io/line_restore.h"
#include "batch/batch.h"
#include "shell/options.h"
#include "shell/standard_descriptors.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
    using namespace tarno;
    // Before anything is opened; without /dev/null nothing here can be trusted.
    if (!holdStandardDescriptors()) {
        std::cerr << "tarno: /dev/null cannot be opened to hold the closed standard descriptors\n";
        return 1;
    }
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const auto given = [&](std::string_view name) { return std::ranges::find(args, name) != args.end(); };

    if (given("--help")) {
        std::cout << usageText(batchUsage);
        return 0;
    }
    if (given("--version")) {
        std::cout << versionText();
        return 0;
    }
    // Before any other handler, so that every handler that ends the program reaches it.
    lineRestore::armSignals();
    if (given("--batch")) return runBatch(args);

    const CommandLine commandLine = parseOptions(args);
    if (const auto error = commandLineError(commandLine)) {
        // It may quote an argument, which is not to act on the terminal.
        std::cerr << escapeControlsInLines(*error);
        return 2;
    }
    try {
        NcursesTerminal terminal;
        return runTarno(terminal, commandLine);
    } catch (const std::bad_alloc&) {
        // The terminal is back in its normal state by now.
        std::cerr << "tarno: not enough memory for the simulated processor\n";
        return 1;
    } catch (const std::runtime_error& error) {
        std::cerr << "tarno: " << escapeControls(error.what()) << "\n";
        return 1;
    }
}

/*
 * Maps keys to command handlers through one fixed table, which is both searched for a key and
 * handed out whole. Each handler takes the session and returns what to redraw, so the caller needs
 * to know nothing about the single commands. A new command needs one entry here.
 */
#include "shell/command_table.h"

#include <algorithm>
#include <array>

#include "shell/breakpoint_commands.h"
#include "shell/editor_commands.h"
#include "shell/history_commands.h"
#include "shell/load_command.h"
#include "shell/run_commands.h"
#include "shell/serial_commands.h"
#include "shell/session_commands.h"
#include "shell/source_commands.h"
#include "shell/step_commands.h"
#include "shell/view_commands.h"
#include "shell/watch_commands.h"

namespace tarno {
namespace {

// One line per key; the keys are those of the "Emulator commands" help page.
constexpr std::array bindings{
    CommandBinding{'A', animateCommand},
    CommandBinding{'B', setBreakpointCommand},
    CommandBinding{'C', changeRegisterCommand},
    CommandBinding{'D', editDataMemory},
    CommandBinding{'E', showVariableCommand},
    CommandBinding{'F', functionRegistersCommand},
    CommandBinding{'G', goCommand},
    CommandBinding{'H', conditionCommand},
    CommandBinding{'I', editInternalMemory},
    CommandBinding{'J', jumpToPc},
    CommandBinding{'K', killBreakpointsCommand},
    CommandBinding{'L', loadCommand},
    CommandBinding{'M', codeModeCommand},
    CommandBinding{'N', nextCodePage},
    CommandBinding{'O', stepOverCommand},
    CommandBinding{'P', editProgramMemory},
    CommandBinding{'R', removeBreakpointCommand},
    CommandBinding{'S', stepLineCommand},
    CommandBinding{'T', tracebackCommand},
    CommandBinding{'U', stepOutCommand},
    CommandBinding{'V', vectorCommand},
    CommandBinding{'W', watchpointCommand},
    CommandBinding{'X', backToBreakpointCommand},
    CommandBinding{' ', stepCommand},
    CommandBinding{key::Backspace, stepBackCommand},
    CommandBinding{key::F1, showEmulatorHelp},
    CommandBinding{key::F2, setCodeAddress},
    CommandBinding{key::F3, setupSerialPort},
    CommandBinding{key::Up, memoryLineBack},
    CommandBinding{key::Down, memoryLineOn},
    CommandBinding{key::PgUp, memoryPageBack},
    CommandBinding{key::PgDn, memoryPageOn},
    CommandBinding{key::Esc, terminateTarno},
};

}  // namespace

// The table has static storage, so the span stays valid for the whole run of the program.
std::span<const CommandBinding> commandBindings() { return bindings; }

// The key is raised to upper case before the search, so a letter entered in the table in lower
// case would never be found. The search runs from the top and takes the first match: a second
// entry for the same key would have no effect. For an unbound key the result is null, which the
// caller must test before calling it.
CommandHandler findCommand(KeyCode key) {
    const KeyCode upper = upperCaseKey(key);
    const auto found = std::ranges::find(bindings, upper, &CommandBinding::key);
    return found == bindings.end() ? nullptr : found->handler;
}

}  // namespace tarno

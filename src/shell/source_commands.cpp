/*
 * Switches the code window's mode and answers questions about variables. Both commands depend on
 * the symbols in the session and say so in the message window when they lack what they need. The
 * mode and the variable name stay in the session from one command to the next.
 */
#include "shell/source_commands.h"

#include <string>

#include "console/prompts.h"
#include "shell/session.h"
#include "views/code_window.h"
#include "views/variable_value.h"

namespace tarno {
namespace {

constexpr int promptX = 10;
constexpr int promptY = 10;
constexpr int promptWidth = 60;
constexpr std::string_view variablePrompt = "Show variable? ";
constexpr std::size_t longestName = 40;

CodeViewMode nextMode(CodeViewMode mode) {
    switch (mode) {
        case CodeViewMode::Disassembly: return CodeViewMode::Mixed;
        case CodeViewMode::Mixed: return CodeViewMode::Source;
        case CodeViewMode::Source: break;
    }
    // Source comes here and closes the cycle.
    return CodeViewMode::Disassembly;
}

void tell(Session& session, const std::string& line) {
    // Built by appending: g++ 12 warns, wrongly, of an overlap in "\n" + line.substr(…).
    std::string text = "\n";
    // Takes at most 78 bytes, so a line of 100 loses its last 22.
    text.append(line, 0, 78);
    session.console.putString(text, session.windows.messages);
}

}  // namespace

CommandFinish codeModeCommand(Session& session) {
    // Symbols can be loaded and still hold no C lines, which leaves the other modes nothing to
    // show.
    if (!session.symbols || session.symbols->cLines.empty()) {
        tell(session, "No C lines are known: the code window shows the disassembly");
        return CommandFinish::Direct;
    }
    CodeViewMode& mode = session.positions.codeMode;
    mode = nextMode(mode);
    ViewContext view = session.view();
    followPc(view);
    return CommandFinish::Direct;
}

CommandFinish showVariableCommand(Session& session) {
    if (!session.symbols) {
        tell(session, "No symbols are loaded");
        return CommandFinish::Direct;
    }
    Console& console = session.console;
    // The field works on the session's own string, so the name entered last is offered again.
    std::string& name = session.runControl.variableName;
    const WindowHandle prompt = console.openWindow(promptX, promptY, promptWidth, 3, promptStyle);
    console.putString(variablePrompt);
    InputField field{.length = longestName, .maxBytes = longestName, .presetSelected = true};
    KeyCode key;
    // F1 shows the help and comes back to the same field; any other key that ends the input leaves
    // the loop.
    for (;;) {
        key = inputString(console, static_cast<int>(variablePrompt.size()), 0, name, field);
        if (key != key::F1) break;
        showHelp(console, HelpPageId::StringInput);
    }
    console.closeWindow(prompt);
    if (key != key::Enter || name.empty()) return CommandFinish::Direct;
    const Machine& m = *session.machine;
    // The pc goes along with the name, so the answer can depend on where the program stands.
    const FoundVariable found = findVariable(*session.symbols, name, m.cpu.pc);
    tell(session, found.variable ? variableText(m, *session.symbols, *found.variable) : found.problem);
    return CommandFinish::Direct;
}

}  // namespace tarno

#include "shell/source_commands.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/prompts.h"
#include "console/text_pager.h"
#include "debugger/examine.h"
#include "shell/session.h"
#include "views/code_window.h"
#include "views/wrapped_text.h"

namespace tarno {
namespace {

constexpr int promptX = 10;
constexpr int promptY = 10;
constexpr int promptWidth = 60;
constexpr std::string_view variablePrompt = "Show variable? ";
// A name or a C expression (`parr[1].second`, `*(int __xdata *)0x100`); the field scrolls.
constexpr std::size_t longestExpression = 160;
constexpr std::size_t messageColumns = 78;
// A row that fills the message window wraps by itself onto the next one.
constexpr std::size_t valueColumns = messageColumns - 1;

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
    text.append(line, 0, messageColumns);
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
    std::string& name = session.runControl.variableName;
    const WindowHandle prompt = console.openWindow(promptX, promptY, promptWidth, 3, promptStyle);
    console.putString(variablePrompt);
    InputField field{.length = longestExpression, .maxBytes = longestExpression, .presetSelected = true};
    KeyCode key;
    for (;;) {
        key = inputString(console, static_cast<int>(variablePrompt.size()), 0, name, field);
        if (key != key::F1) break;
        showHelp(console, HelpPageId::StringInput);
    }
    console.closeWindow(prompt);
    if (key != key::Enter || name.empty()) return CommandFinish::Direct;
    const Machine& m = *session.machine;
    const std::string text = examineText(m, *session.symbols, name);
    // The whole value: over several rows of the message window, or, when it
    // needs more than the window holds, in a window of its own.
    const std::vector<std::string> rows = wrapText(text, valueColumns);
    const auto held = static_cast<std::size_t>(std::max(console.record(session.windows.messages).height, 1));
    if (rows.size() <= held) {
        for (const std::string& row : rows) tell(session, row);
        return CommandFinish::Direct;
    }
    for (std::size_t i = 0; i + 1 < held; ++i) tell(session, rows[i]);
    tell(session, "  ... " + std::to_string(rows.size()) + " rows in all, shown in a window; E shows them again");
    const std::vector<std::string> pages = wrapText(text, pagerColumns);
    showTextPages(console, name, pages);
    return CommandFinish::Direct;
}

}  // namespace tarno

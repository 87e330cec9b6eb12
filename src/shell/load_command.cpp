#include "shell/load_command.h"

#include "console/cp437.h"
#include "console/escape_controls.h"
#include "console/prompts.h"
#include "io/hex_loader.h"
#include "shell/load_progress.h"
#include "shell/options.h"
#include "shell/shown_file_name.h"
#include "symbols/symbol_files.h"
#include "views/code_window.h"

namespace tarno {
namespace {

constexpr int promptX = 10;
constexpr int promptY = 10;
constexpr int promptWidth = 60;
constexpr int fieldColumn = 11;

}  // namespace

void loadProgramSymbols(Session& session) {
    const LoadedCode code(*session.machine->program);
    SymbolLoad load = session.symbolsFile.empty() ? loadSymbolsBeside(session.currentFileName, code)
                                                  : loadSymbolFile(session.symbolsFile, code);
    session.symbols = std::move(load.symbols);
    // The sources are read again with the program: they may have changed with it.
    session.sources.forget();
    Console& console = session.console;
    for (const std::string* line : {&load.message, &load.warning}) {
        if (line->empty()) continue;
        console.putString("\n", session.windows.messages);
        console.putString(utf8ToCp437(escapeControls(*line)), session.windows.messages);
        console.clearToEndOfLine(session.windows.messages);
    }
}

bool loadCurrentFile(Session& session) {
    Console& console = session.console;
    const WindowHandle messages = session.windows.messages;
    // Where the text after the name begins: progress is written there and
    // the outcome over it.
    int afterNameX = 0, afterNameY = 0;
    const auto backAfterName = [&] {
        WindowRecord& w = console.record(messages);
        w.cursorX = afterNameX;
        w.cursorY = afterNameY;
    };
    LoadProgressMeter meter(session.loadTiming, [&](const std::string& text) {
        backAfterName();
        console.putString(text, messages);
        console.clearToEndOfLine(messages);
        console.refresh();
    });
    const std::string shownName = escapeControls(shownFileName(session.currentFileName));
    LoadListener listener{
        [&](std::string_view piece) {
            if (meter.shown()) {
                backAfterName();
                console.clearToEndOfLine(messages);
            }
            // The name is UTF-8 as the user has it; the window shows CP437.
            console.putString(utf8ToCp437(piece), messages);
            const WindowRecord& w = console.record(messages);
            afterNameX = w.cursorX;
            afterNameY = w.cursorY;
        },
        shownName,
        [&](uint64_t read, uint64_t size) { meter.update(read, size); },
    };
    const LoadResult result =
        loadProgramFile(session.currentFileName, *session.machine->program, session.machine->cpu.pc, listener);
    if (result.outcome != LoadOutcome::Loaded) return false;
    // A new program gets its own word on timers and interrupts.
    session.runControl.untimedNoticeTold = false;
    loadProgramSymbols(session);
    return true;
}

CommandFinish loadCommand(Session& session) {
    Console& console = session.console;
    const WindowHandle prompt = console.openWindow(promptX, promptY, promptWidth, 3, promptStyle);
    const auto closePrompt = [&] { console.closeWindow(prompt); };
    console.putString("Load file? ");
    // The remembered name stands selected: typing a new one replaces it whole,
    // while an editing key keeps it to be changed.
    InputField field{.length = maxFileNameBytes, .maxBytes = maxFileNameBytes, .presetSelected = true};
    const std::string previousName = session.currentFileName;
    for (;;) {
        const KeyCode key = inputString(console, fieldColumn, 0, session.currentFileName, field);
        if (key == key::F1) {
            showHelp(console, HelpPageId::StringInput);
            continue;
        }
        if (key == key::Enter) {
            // The prompt stays up while the loader reports in the message window.
            const bool loaded = loadCurrentFile(session);
            closePrompt();
            // A failed load changes nothing: the name stays that of the
            // program in memory, and the code window stays where it was.
            if (loaded) {
                ViewContext view = session.view();
                followPc(view);
            } else {
                session.currentFileName = previousName;
            }
            return CommandFinish::Refresh;
        }
        closePrompt();
        return CommandFinish::Refresh;
    }
}

}  // namespace tarno

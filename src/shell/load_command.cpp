#include "shell/load_command.h"

#include "shell/options.h"
#include "shell/prompts.h"
#include "shell/startup.h"
#include "views/code_window.h"
#include "views/window_styles.h"

namespace tarno {
namespace {

constexpr int promptX = 10;
constexpr int promptY = 10;
constexpr int promptWidth = 60;
constexpr int fieldColumn = 11;

}  // namespace

CommandFinish loadCommand(Session& session) {
    Console& console = session.console;
    const WindowHandle prompt = console.openWindow(promptX, promptY, promptWidth, 3, promptStyle);
    const auto closePrompt = [&] { console.closeWindow(prompt); };
    console.putString("Load file? ");
    for (;;) {
        const KeyCode key = inputString(console, fieldColumn, 0, session.currentFileName,
                                        static_cast<uint8_t>(maxFileNameLength));
        if (key == key::F1) {
            showHelp(console, HelpPageId::StringInput);
            continue;
        }
        if (key == key::Enter) {
            // The prompt stays up while the loader reports in the message window.
            loadCurrentFile(session);
            closePrompt();
            ViewContext view = session.view();
            followPc(view);
            return CommandFinish::Refresh;
        }
        closePrompt();
        return CommandFinish::Refresh;
    }
}

}  // namespace tarno

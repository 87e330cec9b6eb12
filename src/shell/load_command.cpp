#include "shell/load_command.h"

#include <algorithm>
#include <vector>

#include "shell/options.h"
#include "shell/prompts.h"
#include "shell/startup.h"
#include "shell/window_styles.h"
#include "views/code_window.h"

namespace tarno {
namespace {

constexpr int promptX = 10;
constexpr int promptY = 10;
constexpr int promptWidth = 60;
constexpr int fieldColumn = 11;

// The name field is wider than the prompt's interior, so its last cells fall
// on the right border and past the window, where the window's own save of
// the screen does not reach. Those outside cells are kept here and put back.
class SpillBeyondPrompt {
public:
    explicit SpillBeyondPrompt(Screen& screen) : screen_(screen) {
        for (int x = firstColumn; x < lastColumn; ++x) cells_.push_back(screen_.at(x, row));
    }
    void restore() {
        for (int x = firstColumn; x < lastColumn; ++x) screen_.at(x, row) = cells_[static_cast<std::size_t>(x - firstColumn)];
    }

private:
    static constexpr int row = promptY + 1;
    static constexpr int firstColumn = promptX + promptWidth;
    static constexpr int lastColumn =
        std::min(promptX + 1 + fieldColumn + static_cast<int>(maxFileNameLength), screenColumns);
    Screen& screen_;
    std::vector<Cell> cells_;
};

}  // namespace

CommandFinish loadCommand(Session& session) {
    Console& console = session.console;
    SpillBeyondPrompt spill(console.screen());
    const WindowHandle prompt = console.openWindow(promptX, promptY, promptWidth, 3, promptStyle);
    const auto closePrompt = [&] {
        console.closeWindow(prompt);
        spill.restore();
    };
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

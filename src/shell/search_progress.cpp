/*
 * Keeps one line of the message window up to date by remembering where it began and writing over
 * it from there. Progress and answer share that position, so whichever is written first opens the
 * line and later texts replace it.
 */
#include "shell/search_progress.h"

#include <algorithm>
#include <vector>

#include "console/format.h"
#include "shell/run_control.h"
#include "shell/session.h"

namespace tarno {
namespace {

// Takes an Esc typed since the last look; every other key is put back.
bool escTyped(Console& console) {
    if (!console.waitForKey(0)) return false;
    std::vector<KeyCode> keys;
    console.takeWaitingKeys(keys, runKeyLimit);
    const auto esc = std::find(keys.begin(), keys.end(), KeyCode{key::Esc});
    const bool typed = esc != keys.end();
    // Only the first Esc goes; a second one is put back with the other keys.
    if (typed) keys.erase(esc);
    console.putBackKeys(keys);
    return typed;
}

}  // namespace

// The timing is kept by reference, so it must outlive this object.
SearchProgressLine::SearchProgressLine(Session& session, const LoadProgressTiming& timing)
    : session_(session), timing_(timing), nextShow_(timing.now() + timing.quietFor) {}

bool SearchProgressLine::report(uint64_t ranAgain) {
    const auto now = timing_.now();
    if (now >= nextShow_) {
        nextShow_ = now + timing_.interval;
        showAtTheLine(format("Searching back: %u instructions looked through, Esc ends it", ranAgain));
        session_.console.refresh();
    }
    // Looked for at every report, even when no line is due, so an Esc need not wait for the
    // interval.
    return !escTyped(session_.console);
}

void SearchProgressLine::tell(const std::string& text) { showAtTheLine(text); }

void SearchProgressLine::showAtTheLine(const std::string& text) {
    Console& console = session_.console;
    const WindowHandle messages = session_.windows.messages;
    WindowRecord& window = console.record(messages);
    if (shown_) {
        window.cursorX = lineX_;
        window.cursorY = lineY_;
    } else {
        console.putString("\n", messages);
        lineX_ = window.cursorX;
        lineY_ = window.cursorY;
        shown_ = true;
    }
    console.putString(text.substr(0, 80), messages);
    // A shorter text would otherwise leave the tail of a longer one standing.
    console.clearToEndOfLine(messages);
}

}  // namespace tarno

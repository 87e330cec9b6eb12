/*
 * Plays a queue of keys and pauses to the program and keeps the last screen it drew for
 * inspection. Pushes and successful reads both end in noticeQueue, so that the pipe's readability
 * follows the queue. Reads go through frontReady, which holds back whatever follows a state pause
 * until its condition turns true.
 */
#include "console/scripted_terminal.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>

#include "console/cp437.h"
#include "console/screen_area.h"

namespace tarno {

ScriptedTerminal::ScriptedTerminal() {
    if (pipe(notice_) != 0) throw std::runtime_error("no pipe for the scripted terminal");
    fcntl(notice_[0], F_SETFL, O_NONBLOCK);
}

ScriptedTerminal::~ScriptedTerminal() {
    close(notice_[0]);
    close(notice_[1]);
}

void ScriptedTerminal::noticeQueue() {
    const bool up = !keys_.empty();
    // Only a change between empty and filled touches the pipe, so it holds at most one byte,
    // however many keys are queued.
    if (up == noticeUp_) return;
    char byte = 0;
    if (up) {
        [[maybe_unused]] const ssize_t n = write(notice_[1], &byte, 1);
    } else {
        [[maybe_unused]] const ssize_t n = read(notice_[0], &byte, 1);
    }
    noticeUp_ = up;
}

void ScriptedTerminal::pushKey(KeyCode key) {
    keys_.push_back(Queued{key, {}});
    noticeQueue();
}

void ScriptedTerminal::pushPauseUntil(std::function<bool()> ready) {
    keys_.push_back(Queued{key::None, std::move(ready)});
    noticeQueue();
}

bool ScriptedTerminal::frontReady() {
    // Several state pauses in a row can pass in one call. A plain pause has no condition, so it
    // ends the loop and is read as key::None.
    while (!keys_.empty() && keys_.front().until) {
        if (!keys_.front().until()) {
            const auto now = std::chrono::steady_clock::now();
            if (!waiting_) {
                waiting_ = true;
                waitingSince_ = now;
            } else if (now - waitingSince_ > stateWaitLimit) {
                throw std::runtime_error("scripted terminal: the state a pause waited for never came");
            }
            return false;
        }
        waiting_ = false;
        keys_.pop_front();
    }
    return !keys_.empty();
}

bool ScriptedTerminal::waitForInput(int otherFd, int) {
    ++inputWaits_;
    if (keys_.empty() && whenIdle) whenIdle(otherFd);
    if (keys_.empty()) throw std::runtime_error("scripted terminal ran out of keys");
    idleReads_ = 0;
    return true;
}

void ScriptedTerminal::show(const Screen& screen) {
    shown_ = screen;
    ++shows_;
}

KeyCode ScriptedTerminal::readKey(int timeoutMs) {
    if (!keys_.empty()) {
        idleReads_ = 0;
        // Until its state has come the pause stays at the front, the queue
        // readable: looks for a key keep coming, and find none.
        if (!frontReady()) {
            // frontReady may have removed a finished pause that was the last entry; without this
            // the descriptor would stay readable over an empty queue.
            noticeQueue();
            return key::None;
        }
        const KeyCode k = keys_.front().key;
        keys_.pop_front();
        noticeQueue();
        return k;
    }
    // With the default limit of 10000, 9999 empty timed reads in a row give key::None and the next
    // one throws.
    if (timeoutMs < 0 || ++idleReads_ >= idleLimit_) {
        throw std::runtime_error("scripted terminal ran out of keys");
    }
    return key::None;
}

void ScriptedTerminal::pushKeys(std::string_view text) {
    // The cast keeps bytes from 0x80 up from becoming negative where char is signed.
    for (const char c : text) pushKey(static_cast<unsigned char>(c));
}

std::string ScriptedTerminal::text(int row) const {
    std::string out;
    if (row < 0 || row >= screenRows) return out;
    for (int x = 0; x < screenColumns; ++x) out += cp437ToAscii(shown_.at(x, row).ch);
    return out;
}

uint8_t ScriptedTerminal::attr(int x, int y) const { return onScreen(x, y) ? shown_.at(x, y).attr : 0; }
uint8_t ScriptedTerminal::ch(int x, int y) const { return onScreen(x, y) ? shown_.at(x, y).ch : 0; }

std::string ScriptedTerminal::dump() const {
    std::string out;
    for (int y = 0; y < screenRows; ++y) out += text(y) + '\n';
    return out;
}

}  // namespace tarno

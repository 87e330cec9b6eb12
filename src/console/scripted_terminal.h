#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "console/terminal.h"

namespace tarno {

// A terminal for tests: keys come from a queue and the last shown screen is
// kept for inspection.
//
// When the queue is empty, a read with a time limit gives key::None, but a
// read without limit throws std::runtime_error("scripted terminal ran out of
// keys"), and so does the idleLimit-th empty read in a row with a limit, so
// that a program polling for a key that never comes fails instead of hanging.
// A pause in the queue is a moment when nothing has come: one read finds no
// key there, as if what follows were typed later. A pause until a state
// lasts until the state has come: every read finds no key there until then,
// as if what follows were typed once the program had got that far, however
// slowly the host ran it. While the queue holds anything, keyNoticeFd is
// readable, as a terminal's input is.
class ScriptedTerminal : public Terminal {
public:
    ScriptedTerminal();
    ~ScriptedTerminal() override;
    ScriptedTerminal(const ScriptedTerminal&) = delete;
    ScriptedTerminal& operator=(const ScriptedTerminal&) = delete;

    void show(const Screen& screen) override;
    KeyCode readKey(int timeoutMs) override;
    // With keys queued: true at once. Otherwise whenIdle, when set, may queue
    // keys (it is told what the sleeper waits on); with none queued then, it
    // throws as a read without limit does.
    bool waitForInput(int otherFd, int timeoutMs) override;
    int keyNoticeFd() const override { return notice_[0]; }
    bool monochrome() const override { return monochrome_; }
    void beep() override { ++beeps_; }

    void pushKey(KeyCode key);
    // Every character of the text as one key.
    void pushKeys(std::string_view text);
    void pushPause() { pushKey(key::None); }
    // ready is asked by the reading thread (during a run, the run's own, with
    // the machine's registers up to date), at every read that reaches the
    // pause. A state that has not come within stateWaitLimit throws, as a
    // queue that runs out does: the limit is a safety net, never the wait.
    void pushPauseUntil(std::function<bool()> ready);
    static constexpr std::chrono::seconds stateWaitLimit{120};
    std::function<void(int otherFd)> whenIdle;
    std::size_t keysLeft() const { return keys_.size(); }

    void setMonochrome(bool on) { monochrome_ = on; }
    void setIdleLimit(int reads) { idleLimit_ = reads; }
    int beeps() const { return beeps_; }
    int shows() const { return shows_; }
    // How often waitForInput was called: how often the code under test slept.
    int inputWaits() const { return inputWaits_; }

    const Screen& shown() const { return shown_; }
    // A row of the last shown screen, one readable character per cell.
    std::string text(int row) const;
    uint8_t attr(int x, int y) const;
    uint8_t ch(int x, int y) const;
    // All rows, each ended by a line feed.
    std::string dump() const;

private:
    void noticeQueue();

    struct Queued {
        KeyCode key;
        std::function<bool()> until;  // a pause until a state, with key::None
    };
    // True when the entry at the front may be read: a pause until a state
    // that has come is taken out of the way.
    bool frontReady();

    std::deque<Queued> keys_;
    std::chrono::steady_clock::time_point waitingSince_{};
    bool waiting_ = false;
    int notice_[2] = {-1, -1};
    bool noticeUp_ = false;
    Screen shown_;
    bool monochrome_ = false;
    int beeps_ = 0;
    int shows_ = 0;
    int inputWaits_ = 0;
    int idleReads_ = 0;
    int idleLimit_ = 10000;
};

}  // namespace tarno

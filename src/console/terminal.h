#pragma once
#include "console/keys.h"
#include "console/screen.h"

namespace tarno {

// Puts the in-memory screen on a device and reads its keys.
class Terminal {
public:
    virtual ~Terminal() = default;
    // Brings the device up to date with the screen, cursor included.
    virtual void show(const Screen& screen) = 0;
    // A key, or key::None when none came within timeoutMs (negative: wait without limit).
    virtual KeyCode readKey(int timeoutMs) = 0;
    // The display can show no colours: windows use the monochrome styles.
    virtual bool monochrome() const = 0;
    // The screen can be seen; false while the device shows something else
    // instead (a terminal too small for it).
    virtual bool screenVisible() const { return true; }
    virtual void beep() = 0;
    // A descriptor that becomes readable when a key is typed, for a watcher
    // on another thread that only looks and never reads; -1 when there is none.
    virtual int keyNoticeFd() const { return -1; }
    // A descriptor that becomes readable when the terminal has been resized
    // and the screen is to be drawn anew, for the same watcher; -1 when there is none.
    virtual int resizeNoticeFd() const { return -1; }
    // Sleeps until a key can be read, otherFd (when not -1) has something to
    // read, or timeoutMs has passed (negative: without limit); a resize
    // meanwhile is drawn at once. True when a key or otherFd's input came.
    virtual bool waitForInput(int otherFd, int timeoutMs) = 0;
};

}  // namespace tarno

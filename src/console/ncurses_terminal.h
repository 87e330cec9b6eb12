#pragma once
#include <memory>

#include "console/terminal.h"

namespace tarno {

// The screen on the user's terminal through ncursesw, on the alternate screen
// so that leaving gives the user their own screen back. Keys are read from
// standard input directly and decoded by KeyDecoder, so that a wait for a key
// sleeps in poll.
//
// The terminal is put back by the destructor, by exit(), and by SIGTERM,
// every other signal whose default action ends the program. When standard
// input ends, the terminal is put back and the program exits with status 1.
class NcursesTerminal : public Terminal {
public:
    // Throws std::runtime_error when standard input or output is no terminal,
    // or the terminal type is unknown or cannot address the cursor and clear
    // the screen.
    NcursesTerminal();
    ~NcursesTerminal() override;
    NcursesTerminal(const NcursesTerminal&) = delete;
    NcursesTerminal& operator=(const NcursesTerminal&) = delete;

    void show(const Screen& screen) override;
    KeyCode readKey(int timeoutMs) override;
    bool monochrome() const override;
    // False while the terminal is too small and shows a notice instead;
    // keys typed meanwhile are discarded.
    bool screenVisible() const override;
    // Rung with the next drawing; bells rung before it are that one bell.
    void beep() override;
    int keyNoticeFd() const override;
    int resizeNoticeFd() const override;
    bool waitForInput(int otherFd, int timeoutMs) override;

private:
    struct Device;
    std::unique_ptr<Device> device_;
};

}  // namespace tarno

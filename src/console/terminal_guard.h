#pragma once
#include <string_view>

#include <termios.h>

namespace tarno::terminalGuard {

// Remembers how to give the user their terminal back: the line settings to
// put on lineFd, and outputFd for the bytes of setRestoreBytes (the input may
// be open for reading only). From then on every signal whose default action
// ends the program (SIGTERM, SIGINT, SIGUSR1, SIGPIPE, the crash signals, the
// real-time signals, ...) restores the terminal and then takes its previous
// action, and so does a call of exit(). Arm before curses starts, so that its
// own handlers for these signals stay out. The handlers run on an alternate
// signal stack, which arm gives the calling thread unless it has one, so
// that a stack overflow too gives the terminal back.
void arm(int lineFd, int outputFd, const termios& saved);
// The bytes that leave the full-screen modes, written before the line settings.
void setRestoreBytes(std::string_view bytes);
// The terminal was given back the ordinary way; signals act as before.
void disarm();
// Safe in a signal handler; does nothing unless armed, and works only once.
void restoreNow();

}  // namespace tarno::terminalGuard

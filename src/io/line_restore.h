#pragma once

namespace tarno::lineRestore {

// The line settings of serial devices, as found when they were opened, put
// back when they are closed and on every way out of the program, so that a
// terminal on the line works as before.

// Remembers fd's settings as they are now; gives the slot that restore takes,
// or -1 when they cannot be read or every slot is taken.
int remember(int fd);
// Puts the settings of the slot back and forgets them; -1 does nothing.
void restore(int slot);
// Puts back every line still remembered. Safe in a signal handler.
void restoreAll();

// From now on every signal whose default action ends the program, and a
// call of exit(), restores the lines first, then takes the action it had
// before; a signal the process ignores stays ignored. Call once at start, before any other handler is installed:
// a handler installed later that ends the program by putting the previous
// action back and raising the signal again comes here on its way out, while
// one that does not end the program (batch mode's ending of a run) keeps
// the lines as they are until the devices are closed.
void armSignals();

}  // namespace tarno::lineRestore

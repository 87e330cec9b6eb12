#pragma once
#include "shell/command_table.h"
#include "views/sfr_window.h"

namespace tarno {

// The SFR window on a list of registers: a letter asks for a new value,
// Space selects the next column, Esc closes it. Every key redraws the list.
void editSfrs(Session& session, const SfrList& list);

// F: the SFR window on the name table from P0 on; the register window shows
// the entries before it.
CommandFinish functionRegistersCommand(Session& session);

}  // namespace tarno

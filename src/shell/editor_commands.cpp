/*
 * Opens the memory, register and SFR editors on the session's machine and reports which windows
 * need redrawing afterwards. The three memory commands share one helper, which keeps separate
 * editor state for each memory space.
 */
#include "shell/editor_commands.h"

#include "shell/session.h"
#include "views/code_window.h"
#include "views/change_register.h"
#include "views/memory_editor.h"
#include "views/sfr_names.h"
#include "views/sfr_window.h"

namespace tarno {
namespace {

// F4 in the editor may move the machine to an earlier instruction: the code
// window then follows the PC there.
CommandFinish editSpace(Session& session, MemorySpace space, CommandFinish finish) {
    // The position in the history is compared before and after the editor. If it differs, the
    // machine has moved to another instruction, so the code window is redrawn even after internal
    // memory was edited, where the normal finish leaves it out.
    const uint64_t before = session.history.now();
    ViewContext view = session.view();
    editMemory(view, space, session.editors[space]);
    if (session.history.now() == before) return finish;
    followPc(view);
    return finish | CommandFinish::Code;
}

}  // namespace

CommandFinish editInternalMemory(Session& session) {
    return editSpace(session, MemorySpace::Internal, CommandFinish::Refresh);
}

CommandFinish editDataMemory(Session& session) {
    return editSpace(session, MemorySpace::Data, CommandFinish::Code | CommandFinish::Refresh);
}

CommandFinish editProgramMemory(Session& session) {
    return editSpace(session, MemorySpace::Program, CommandFinish::Code | CommandFinish::Refresh);
}

CommandFinish changeRegisterCommand(Session& session) {
    ViewContext view = session.view();
    changeRegister(view);
    return CommandFinish::Refresh;
}

CommandFinish functionRegistersCommand(Session& session) {
    ViewContext view = session.view();
    editSfrs(view, SfrNameTable::sfrWindowEntries(), session.sfrColumn);
    return CommandFinish::Refresh;
}

}  // namespace tarno

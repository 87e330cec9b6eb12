#include "shell/editor_commands.h"

#include "shell/session.h"
#include "views/change_register.h"
#include "views/memory_editor.h"
#include "views/sfr_names.h"
#include "views/sfr_window.h"

namespace tarno {
namespace {

void editSpace(Session& session, MemorySpace space) {
    ViewContext view = session.view();
    editMemory(view, space, session.editors[space]);
}

}  // namespace

CommandFinish editInternalMemory(Session& session) {
    editSpace(session, MemorySpace::Internal);
    return CommandFinish::Refresh;
}

CommandFinish editDataMemory(Session& session) {
    editSpace(session, MemorySpace::Data);
    return CommandFinish::Code | CommandFinish::Refresh;
}

CommandFinish editProgramMemory(Session& session) {
    editSpace(session, MemorySpace::Program);
    return CommandFinish::Code | CommandFinish::Refresh;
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

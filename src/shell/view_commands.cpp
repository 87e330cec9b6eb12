#include "shell/view_commands.h"

#include "console/prompts.h"
#include "shell/session.h"
#include "views/code_window.h"

namespace tarno {
namespace {

constexpr int memoryLineBytes = 4;
constexpr int memoryPageBytes = 64;  // 16 lines of 4 bytes

CommandFinish scrollMemoryWindow(Session& session, int delta) {
    uint16_t& start = session.positions.memoryWindowStart;
    start = static_cast<uint16_t>(start + delta);
    return CommandFinish::Refresh;
}

}  // namespace

CommandFinish jumpToPc(Session& session) {
    ViewContext view = session.view();
    followPc(view);
    return CommandFinish::Refresh;
}

CommandFinish nextCodePage(Session& session) {
    session.positions.codeWindowStart = session.positions.codeWindowLast;
    return CommandFinish::Code;
}

CommandFinish setCodeAddress(Session& session) {
    enterNumber(session.console, "Code address? ", 16, session.positions.codeWindowStart);
    return CommandFinish::Code;
}

CommandFinish memoryLineBack(Session& session) { return scrollMemoryWindow(session, -memoryLineBytes); }
CommandFinish memoryLineOn(Session& session) { return scrollMemoryWindow(session, memoryLineBytes); }
CommandFinish memoryPageBack(Session& session) { return scrollMemoryWindow(session, -memoryPageBytes); }
CommandFinish memoryPageOn(Session& session) { return scrollMemoryWindow(session, memoryPageBytes); }

}  // namespace tarno

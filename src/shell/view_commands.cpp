/*
 * Moves the start addresses of the code and memory windows and tells the command loop, through the
 * CommandFinish value, what to do afterwards. The positions live in the session, so a move lasts
 * from one command to the next. The four memory commands share scrollMemoryWindow and differ only
 * in the signed distance they pass.
 */
#include "shell/view_commands.h"

#include "console/prompts.h"
#include "shell/session.h"
#include "views/address_prompt.h"
#include "views/code_window.h"
#include "views/register_windows.h"
#include "views/traceback_viewer.h"

namespace tarno {
namespace {

CommandFinish scrollMemoryWindow(Session& session, int delta) {
    uint16_t& start = session.positions.memoryWindowStart;
    // The cast wraps the sum at 16 bits: one row of 4 bytes back from 0000 gives FFFC, and one on
    // from FFFC gives 0000.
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
    // The last line shown comes up again as the first, so two pages overlap by one line.
    session.positions.codeWindowStart = session.positions.codeWindowLast;
    return CommandFinish::Code;
}

CommandFinish setCodeAddress(Session& session) {
    ViewContext view = session.view();
    enterAddressValue(view, "Code address? ", session.positions.codeWindowStart);
    return CommandFinish::Code;
}

CommandFinish tracebackCommand(Session& session) {
    ViewContext view = session.view();
    viewTraceback(view);
    return CommandFinish::Direct;
}

CommandFinish memoryLineBack(Session& session) { return scrollMemoryWindow(session, -memoryWindowRowBytes); }
CommandFinish memoryLineOn(Session& session) { return scrollMemoryWindow(session, memoryWindowRowBytes); }
CommandFinish memoryPageBack(Session& session) { return scrollMemoryWindow(session, -memoryWindowBytes); }
CommandFinish memoryPageOn(Session& session) { return scrollMemoryWindow(session, memoryWindowBytes); }

}  // namespace tarno

/*
 * Carries out one instruction as a whole run of its own; the code window follows once that has
 * ended.
 */
#include "shell/plain_step.h"

#include "cpu/cycle.h"
#include "shell/session.h"
#include "views/code_window.h"

namespace tarno {

CommandFinish stepOneInstruction(Session& session) {
    Machine& m = *session.machine;
    beginRun(m);
    stepInstruction(m);
    endRun(m);
    ViewContext view = session.view();
    followPc(view);
    return CommandFinish::Refresh;
}

}  // namespace tarno

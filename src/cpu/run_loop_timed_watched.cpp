// One of the threaded loops (threaded_run.h; its page: run_loop.cpp), in a
// file of its own so that the four are compiled side by side.
#include "cpu/threaded_run.h"

namespace tarno {

template RunResult runLoop<Timed, ObservedAccess>(Machine&, const RunLimits&, const RunWatch&);

}  // namespace tarno

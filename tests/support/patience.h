#pragma once
#include <chrono>

namespace tarno::test {

// How long a test waits for a state at the most (a child's prompt, a byte
// on a line, a thread's answer, a process's end): a safety net that only a
// state that never comes runs out, never the wait itself, long enough for a
// sanitizer build on a machine whose every core is busy.
inline constexpr std::chrono::seconds patience{120};

}  // namespace tarno::test

#pragma once

namespace tarno::test {

// Never equal to a depth: it keeps the compiler from ending the recursion,
// or from turning it into a loop that uses no stack.
inline volatile int neverReachedDepth = -1;

// Each call keeps a kilobyte of its own until the stack runs out.
[[gnu::noinline]] inline int overflowStack(int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (depth == neverReachedDepth) return 0;
    return overflowStack(depth + 1) + frame[0];
}

}  // namespace tarno::test

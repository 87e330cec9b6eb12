#pragma once
#include <atomic>
#include <thread>

namespace tarno {

// What the run tells its watcher.
struct WatchedRun {
    std::atomic<bool> outputWaiting{false};  // serial output not yet on the terminal
    std::atomic<bool> keysWaiting{false};    // keys read from the terminal, not yet served
};

// The keyboard notice of a full-speed run: a thread that watches the key
// descriptor (none: -1) and arms the run's request when a key has been typed,
// when keys taken from the terminal together have waited keyInterval for
// their turn, when output has waited flushInterval to be shown, or when the
// resize descriptor (none: -1) tells that the screen is to be drawn anew. It never
// reads a key and touches nothing else; the run serves the request between
// instructions. Lives exactly as long as the run: the destructor stops it.
class KeyWatcher {
public:
    static constexpr int flushIntervalMs = 20;
    // Keys that came together (a paste) reach the program this far apart, as
    // if typed, so that it can take each before the next replaces it.
    static constexpr int keyIntervalMs = 5;

    KeyWatcher(int keyFd, std::atomic<bool>& request, const WatchedRun& run, int resizeFd = -1);
    ~KeyWatcher();
    KeyWatcher(const KeyWatcher&) = delete;
    KeyWatcher& operator=(const KeyWatcher&) = delete;

private:
    void watch();
    // Sleeps until the run has served the request, or the watcher is stopped.
    bool awaitServed();

    int keyFd_;
    int resizeFd_;
    std::atomic<bool>& request_;
    const WatchedRun& run_;
    int stopPipe_[2] = {-1, -1};
    std::thread thread_;
};

}  // namespace tarno

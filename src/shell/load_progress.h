#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace tarno {

using SteadyNow = std::function<std::chrono::steady_clock::time_point()>;

// When a load tells how far it has read: a load that ends within quietFor
// shows nothing, a longer one its progress at most once per interval.
struct LoadProgressTiming {
    SteadyNow now = [] { return std::chrono::steady_clock::now(); };
    std::chrono::milliseconds quietFor{500};
    std::chrono::milliseconds interval{250};
};

// Turns the loader's byte counts into a short text ("loading 45%") handed to
// show, only when the timing asks for it and the text has changed.
class LoadProgressMeter {
public:
    using Show = std::function<void(const std::string&)>;
    LoadProgressMeter(const LoadProgressTiming& timing, Show show);

    void update(uint64_t read, uint64_t size);
    // Whether a text has been shown, which the outcome is to replace.
    bool shown() const { return !last_.empty(); }

private:
    const LoadProgressTiming& timing_;
    Show show_;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point nextShow_;
    std::string last_;
};

// "loading 45%" of a size known when the file was opened; a file that has
// grown since counts as 100%, one whose size was not known shows kilobytes.
std::string loadProgressText(uint64_t read, uint64_t size);

}  // namespace tarno

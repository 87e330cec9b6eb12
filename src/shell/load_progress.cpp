/*
 * Thins a loader's byte counts out into short progress texts: a count that comes too early, or
 * gives an unchanged text, goes no further.
 */
#include "shell/load_progress.h"

#include <utility>

namespace tarno {

LoadProgressMeter::LoadProgressMeter(const LoadProgressTiming& timing, Show show)
    : timing_(timing), show_(std::move(show)), started_(timing.now()), nextShow_(started_ + timing.quietFor) {}

void LoadProgressMeter::update(uint64_t read, uint64_t size) {
    const auto now = timing_.now();
    if (now < nextShow_) return;
    nextShow_ = now + timing_.interval;
    std::string text = loadProgressText(read, size);
    if (text == last_) return;
    last_ = std::move(text);
    show_(last_);
}

std::string loadProgressText(uint64_t read, uint64_t size) {
    if (size == 0) return "loading, " + std::to_string(read / 1024) + " KB read";
    // Size 0 has returned above, so the divisor is never zero; 460 of 1024 gives 44, rounded down.
    const uint64_t percent = read >= size ? 100 : read * 100 / size;
    return "loading " + std::to_string(percent) + "%";
}

}  // namespace tarno

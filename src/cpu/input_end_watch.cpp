#include "cpu/input_end_watch.h"

#include <algorithm>

namespace tarno {

bool InputEndWatch::lookedInVain(const Machine& m, uint64_t transmitted) {
    Look now{m.cpu, m.flags, transmitted, m.iram, m.sfr.bytes};

    if (candidate_ && now == *candidate_) {
        // The loop came round: the whole machine as before means for ever.
        if (*external_ == *m.external) return true;
        *external_ = *m.external;
        return false;
    }
    const std::size_t known = std::min(looks_, remembered);
    // In a loop of several looks every look matches one before it; the
    // candidate must be kept long enough to come round, or it never would.
    const bool candidateStale = !candidate_ || looks_ - candidateLook_ > remembered;
    if (candidateStale && std::find(recent_.begin(), recent_.begin() + static_cast<std::ptrdiff_t>(known), now) !=
                              recent_.begin() + static_cast<std::ptrdiff_t>(known)) {
        candidate_ = now;
        candidateLook_ = looks_;
        if (!external_) external_ = std::make_unique<MemoryBlock>();
        *external_ = *m.external;
    }
    recent_[looks_ % remembered] = now;
    ++looks_;
    return false;
}

}  // namespace tarno

#pragma once
#include <chrono>
#include <cstdint>
#include <string>

#include "shell/load_progress.h"

namespace tarno {

struct Session;

// A long search back (X, F4) as the message window shows it: "Searching
// back: N instructions looked through, Esc ends it", once the search has
// gone on for the timing's quiet time and then at the timing's interval, on
// one line that the answer takes over. Each report looks for an Esc typed
// meanwhile, which ends the search; the other keys stay for the commands.
class SearchProgressLine {
public:
    SearchProgressLine(Session& session, const LoadProgressTiming& timing);

    // The search's SearchProgress: false once Esc has been typed.
    bool report(uint64_t ranAgain);
    // The answer, on the progress line when there is one, else on a line of its own.
    void tell(const std::string& text);

private:
    void showAtTheLine(const std::string& text);

    Session& session_;
    const LoadProgressTiming& timing_;
    std::chrono::steady_clock::time_point nextShow_;
    bool shown_ = false;
    int lineX_ = 0;
    int lineY_ = 0;
};

}  // namespace tarno

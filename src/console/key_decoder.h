#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"

namespace tarno {

// One escape sequence a terminal sends for a named key.
struct KeySequence {
    std::string_view bytes;
    KeyCode key;
};

// The sequences of xterm, VT220, rxvt, the Linux console, tmux and screen.
std::span<const KeySequence> builtinKeySequences();

// The outcome of decoding the front of a byte buffer: `length` bytes make one
// key (key::None for bytes that stand for no key and are dropped), or
// length 0: the bytes begin a sequence and more are needed.
struct DecodedKey {
    KeyCode key = key::None;
    std::size_t length = 0;
};

// Turns terminal input bytes into keys. Esc alone cannot be told from the
// start of a sequence until no byte follows for a while; the reader says so
// with `final`.
class KeyDecoder {
public:
    KeyDecoder();
    // Adds or replaces a sequence, for instance one read from terminfo.
    void addSequence(std::string_view bytes, KeyCode key);

    DecodedKey decode(std::string_view bytes, bool final) const;

    // Buffered use: feed what was read, then take keys one by one.
    void feed(std::string_view bytes) { buffer_.append(bytes); }
    // The next key, or key::None when the buffer is empty or holds only the
    // start of a sequence (with final, such a start gives Esc and the rest).
    KeyCode next(bool final);
    bool pending() const { return !buffer_.empty(); }

private:
    std::vector<std::pair<std::string, KeyCode>> table_;
    std::string buffer_;
};

}  // namespace tarno

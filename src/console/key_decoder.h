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
// length 0: the bytes begin a sequence and more are needed. `cut`: the bytes
// began a sequence longer than any key's, and its rest is to be dropped as
// it comes.
struct DecodedKey {
    KeyCode key = key::None;
    std::size_t length = 0;
    bool cut = false;
};

// How long a reader waits for the rest of what has begun before deciding
// with `final`: a lone Esc is the Esc key after the short escape delay (which
// ESCDELAY may set), while a sequence that has got past its Esc, or a
// character's first UTF-8 bytes, may arrive slowly over a remote link.
inline constexpr int defaultEscapeDelayMs = 25;
inline constexpr int sequenceWaitMs = 500;
// No key's sequence is longer; a longer one is dropped rather than kept.
inline constexpr std::size_t longestKeySequence = 32;

// Turns terminal input bytes into keys. Esc alone cannot be told from the
// start of a sequence until no byte follows for a while; the reader says so
// with `final`.
//
// A UTF-8 character with a CP437 equivalent among the codes 80-FF is that
// code as a key (ü is 0x81); other characters, and each byte that is not
// valid UTF-8, give no key. Esc followed at once by another character is an
// Alt key, which means nothing here and gives no key.
class KeyDecoder {
public:
    KeyDecoder();
    // Adds or replaces a sequence, for instance one read from terminfo.
    void addSequence(std::string_view bytes, KeyCode key);

    DecodedKey decode(std::string_view bytes, bool final) const;

    // Buffered use: feed what was read, then take keys one by one.
    void feed(std::string_view bytes) { buffer_.append(bytes); }
    // The next key, or key::None when the buffer is empty or holds only the
    // start of a sequence (with final, such a start gives Esc or is dropped).
    KeyCode next(bool final);
    bool pending() const { return !buffer_.empty() || skipping_; }
    // How long to wait for more input before next(true), while pending.
    int continuationWaitMs(int escapeDelayMs) const;
    std::size_t bufferedBytes() const { return buffer_.size(); }

private:
    // Drops the rest of a cut sequence: its parameter bytes up to and
    // including its final byte.
    void skipCutSequence();

    std::vector<std::pair<std::string, KeyCode>> table_;
    std::string buffer_;
    bool skipping_ = false;
};

// The lone-Esc wait that the ESCDELAY variable asks for, in milliseconds, or
// the default when it is unset or no sane number.
int escapeDelayFromEnvironment(const char* value);

}  // namespace tarno

/*
 * Turns the byte stream of a terminal into key codes. Bytes are fed into a buffer, and next
 * repeatedly asks decode what the front of it means, removes that many bytes and returns the first
 * real key. A length of 0 means the front is still incomplete; the caller then waits for
 * continuationWaitMs and calls next again with final set, which forces a decision. A sequence that
 * is too long switches to a skipping state, which lasts across calls until its end has been seen
 * or the wait has run out.
 */
#include "console/key_decoder.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "console/cp437.h"

namespace tarno {

namespace {

constexpr char escape = '\x1b';
constexpr int longestEscapeDelayMs = 10000;

bool isParameterByte(unsigned char c) { return c >= 0x20 && c <= 0x3F; }
bool isFinalByte(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

// Terminals differ in what they send for Backspace and Enter, so both forms of each give the same
// key. Other control codes pass through as their own value.
DecodedKey plainByte(unsigned char b) {
    switch (b) {
    case 0x7F:
    case 0x08:
        return {key::Backspace, 1};
    case 0x0D:
    case 0x0A:
        return {key::Enter, 1};
    case 0x00:
        return {key::None, 1};
    default:
        return {static_cast<KeyCode>(b), 1};
    }
}

// C0, C1 and F5-FF begin no valid UTF-8 character, and neither does a continuation byte; they
// count as length 1 so that they are dropped alone.
std::size_t utf8Length(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}

DecodedKey utf8Key(std::string_view bytes, bool final) {
    const std::size_t length = utf8Length(static_cast<unsigned char>(bytes[0]));
    if (bytes.size() < length) {
        const bool goesOn = std::all_of(bytes.begin() + 1, bytes.end(),
                                        [](char b) { return (static_cast<unsigned char>(b) & 0xC0) == 0x80; });
        // The rest of the character may still come; a bad byte is dropped alone.
        if (goesOn && !final) return {};
        return {key::None, 1};
    }
    const Utf8Character c = utf8Front(bytes);
    if (c.codePoint < 0) return {key::None, 1};
    const int code = cp437FromUnicode(static_cast<char32_t>(c.codePoint));
    // The test against 0x80 also catches the -1 of a character without a code; its bytes are still
    // consumed whole.
    return {code >= 0x80 ? static_cast<KeyCode>(code) : key::None, c.length};
}

// A CSI or SS3 sequence the table does not know: its length, 0 while it may
// still be incomplete, or a cut when it runs past the longest key sequence.
DecodedKey unknownSequence(std::string_view bytes, bool final) {
    if (bytes[1] == 'O') {
        if (bytes.size() >= 3) return {key::None, 3};
        return final ? DecodedKey{key::None, bytes.size()} : DecodedKey{};
    }
    const std::size_t end = std::min(bytes.size(), longestKeySequence);
    for (std::size_t i = 2; i < end; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (isFinalByte(c)) return {key::None, i + 1};
        if (!isParameterByte(c)) return {key::None, i};  // broken off: drop what came so far
    }
    // Without a limit, a sequence that never ends would make the buffer grow for ever.
    if (bytes.size() >= longestKeySequence) return {key::None, longestKeySequence, true};
    return final ? DecodedKey{key::None, bytes.size()} : DecodedKey{};
}

}  // namespace

KeyDecoder::KeyDecoder() {
    for (const KeySequence& s : builtinKeySequences()) table_.emplace_back(std::string(s.bytes), s.key);
}

// Refused unless it starts with Esc, since decode looks in the table only after an Esc, and has 2
// to 32 bytes. A lone Esc must stay free to mean the Esc key.
void KeyDecoder::addSequence(std::string_view bytes, KeyCode key) {
    if (bytes.size() < 2 || bytes.size() > longestKeySequence || bytes[0] != escape) return;
    for (auto& entry : table_) {
        if (entry.first == bytes) {
            entry.second = key;
            return;
        }
    }
    table_.emplace_back(std::string(bytes), key);
}

DecodedKey KeyDecoder::decode(std::string_view bytes, bool final) const {
    if (bytes.empty()) return {};
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead >= 0x80) return utf8Key(bytes, final);
    if (lead != static_cast<unsigned char>(escape)) return plainByte(lead);

    // The longest match wins, but not while the bytes could still grow into a longer entry: Esc [
    // 1 may become Home (Esc [ 1 ~) or F1 (Esc [ 1 1 ~), so the answer waits for more bytes or for
    // final.
    std::size_t best = 0;
    KeyCode bestKey = key::None;
    bool longerPossible = false;
    for (const auto& [seq, k] : table_) {
        if (bytes.size() >= seq.size()) {
            if (bytes.substr(0, seq.size()) == seq && seq.size() > best) {
                best = seq.size();
                bestKey = k;
            }
        } else if (seq.substr(0, bytes.size()) == bytes) {
            longerPossible = true;
        }
    }
    if (longerPossible && !final) return {};
    if (best > 0) return {bestKey, best};
    if (bytes.size() == 1) return final ? DecodedKey{key::Esc, 1} : DecodedKey{};
    if (bytes[1] == '[' || bytes[1] == 'O') return unknownSequence(bytes, final);
    // Esc before the Esc of what follows: Esc typed twice, or Esc and a key.
    if (bytes[1] == escape) return {key::Esc, 1};
    // Esc and another byte at once: an Alt key. Alt-Enter in particular must
    // not answer a question as Enter would.
    return {key::None, 2};
}

void KeyDecoder::skipCutSequence() {
    std::size_t i = 0;
    while (i < buffer_.size() && isParameterByte(static_cast<unsigned char>(buffer_[i]))) ++i;
    // A final byte belongs to the cut sequence and goes with it; any other byte ends the skipping
    // but stays, as the start of new input.
    if (i < buffer_.size()) {
        if (isFinalByte(static_cast<unsigned char>(buffer_[i]))) ++i;
        skipping_ = false;
    }
    buffer_.erase(0, i);
}

KeyCode KeyDecoder::next(bool final) {
    if (skipping_) {
        skipCutSequence();
        // Nothing more came for a while: whatever comes next is new.
        if (skipping_ && final) skipping_ = false;
    }
    while (!buffer_.empty()) {
        const DecodedKey d = decode(buffer_, final);
        if (d.length == 0) return key::None;
        buffer_.erase(0, d.length);
        if (d.cut) {
            skipping_ = true;
            skipCutSequence();
            if (skipping_) return key::None;
        }
        // Bytes that stand for no key must not end the loop, as None would tell the caller that
        // nothing is ready.
        if (d.key != key::None) return d.key;
    }
    return key::None;
}

int KeyDecoder::continuationWaitMs(int escapeDelayMs) const {
    if (buffer_.size() == 1 && buffer_[0] == escape) return escapeDelayMs;
    return pending() ? sequenceWaitMs : 0;
}

int escapeDelayFromEnvironment(const char* value) {
    if (value == nullptr || *value == '\0') return defaultEscapeDelayMs;
    int ms = 0;
    const char* end = value + std::strlen(value);
    const auto [rest, error] = std::from_chars(value, end, ms);
    // The whole value must be a number: "25ms", "-5" and an overflowing number give the default, 0
    // is accepted, and 20000 is lowered to 10000.
    if (error != std::errc{} || rest != end || ms < 0) return defaultEscapeDelayMs;
    return std::min(ms, longestEscapeDelayMs);
}

}  // namespace tarno

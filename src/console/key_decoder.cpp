#include "console/key_decoder.h"

namespace tarno {

namespace {

constexpr char escape = '\x1b';

// Bytes of a UTF-8 character, which stands for no key of the PC keyboard.
std::size_t utf8Length(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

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

// The length of a CSI or SS3 sequence the table does not know, 0 while incomplete.
std::size_t unknownSequenceLength(std::string_view bytes) {
    if (bytes.size() < 2) return 0;
    if (bytes[1] == 'O') return bytes.size() >= 3 ? 3 : 0;
    for (std::size_t i = 2; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x40 && c <= 0x7E) return i + 1;
        if (c < 0x20 || c > 0x7E) return i;  // broken off: drop what came so far
    }
    return 0;
}

}  // namespace

KeyDecoder::KeyDecoder() {
    for (const KeySequence& s : builtinKeySequences()) table_.emplace_back(std::string(s.bytes), s.key);
}

void KeyDecoder::addSequence(std::string_view bytes, KeyCode key) {
    if (bytes.size() < 2 || bytes[0] != escape) return;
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
    if (lead >= 0x80) {
        const std::size_t n = utf8Length(lead);
        if (bytes.size() < n && !final) return {};
        return {key::None, std::min(n, bytes.size())};
    }
    if (lead != static_cast<unsigned char>(escape)) return plainByte(lead);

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
    if (bytes[1] == '[' || bytes[1] == 'O') {
        const std::size_t n = unknownSequenceLength(bytes);
        if (n > 0) return {key::None, n};
        if (!final) return {};
        return {key::None, bytes.size()};
    }
    // Esc followed by an ordinary byte (Alt and a key, or Esc typed quickly
    // before another key): the Esc on its own, the rest after it.
    return {key::Esc, 1};
}

KeyCode KeyDecoder::next(bool final) {
    while (!buffer_.empty()) {
        const DecodedKey d = decode(buffer_, final);
        if (d.length == 0) return key::None;
        buffer_.erase(0, d.length);
        if (d.key != key::None) return d.key;
    }
    return key::None;
}

}  // namespace tarno

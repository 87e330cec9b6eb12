// Arbitrary terminal input through the key decoder. The input begins with the
// key sequences a terminfo entry might give, then the bytes the terminal
// sends, fed in reads of a size the input chooses: whatever the bytes, every
// key must be a character or a named key, the decoder must hold no more than
// a key sequence and one read, and a final pass must leave nothing pending.
// Each sequence the decoder took must come back, alone, as its key (the last
// one given for those bytes). The CP437 view of the same bytes as text must
// give one code per character.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/cp437.h"
#include "console/key_decoder.h"

namespace {

bool validKey(tarno::KeyCode k) { return (k >= 0x01 && k <= 0xFF) || (k >= tarno::key::Up && k <= tarno::key::CtrlRight); }

// The named keys a terminfo string may stand for, chosen by a byte.
tarno::KeyCode namedKey(uint8_t choice) {
    constexpr int count = tarno::key::CtrlRight - tarno::key::Up + 1;
    return tarno::key::Up + choice % count;
}

// Up to seven sequences, each a length byte, its bytes and a key byte. Each
// begins with Esc as terminfo's key strings do, so that the decoder takes
// most of them; a length byte with its top bit set gives the bytes as they
// stand, which the decoder must refuse or take without harm.
std::vector<std::pair<std::string, tarno::KeyCode>> terminfoSequences(std::string_view& input) {
    std::vector<std::pair<std::string, tarno::KeyCode>> sequences;
    if (input.empty()) return sequences;
    const auto count = static_cast<unsigned>(static_cast<unsigned char>(input[0]) % 8);
    input.remove_prefix(1);
    for (unsigned k = 0; k < count && input.size() >= 2; ++k) {
        const auto lead = static_cast<unsigned char>(input[0]);
        const std::size_t length = std::min<std::size_t>(lead % 40, input.size() - 2);
        std::string bytes(input.substr(1, length));
        if ((lead & 0x80) == 0 && !bytes.empty()) bytes[0] = '\x1b';
        sequences.emplace_back(std::move(bytes), namedKey(static_cast<uint8_t>(input[1 + length])));
        input.remove_prefix(2 + length);
    }
    return sequences;
}

// A sequence the decoder keeps: what addSequence takes.
bool taken(std::string_view bytes) {
    return bytes.size() >= 2 && bytes.size() <= tarno::longestKeySequence && bytes[0] == '\x1b';
}

// Each sequence taken decodes, alone and at once, to the key last given for it.
void checkSequences(const tarno::KeyDecoder& decoder, const std::vector<std::pair<std::string, tarno::KeyCode>>& sequences) {
    for (std::size_t k = 0; k < sequences.size(); ++k) {
        const auto& [bytes, key] = sequences[k];
        if (!taken(bytes)) continue;
        bool givenAgain = false;
        for (std::size_t later = k + 1; later < sequences.size(); ++later) givenAgain |= sequences[later].first == bytes;
        if (givenAgain) continue;
        const tarno::DecodedKey decoded = decoder.decode(bytes, true);
        if (decoded.key != key || decoded.length != bytes.size()) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t chunk = 1 + data[0] % 64;
    std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    tarno::KeyDecoder decoder;
    const auto sequences = terminfoSequences(input);
    for (const auto& [bytes, key] : sequences) decoder.addSequence(bytes, key);
    checkSequences(decoder, sequences);

    for (std::size_t at = 0; at < input.size(); at += chunk) {
        decoder.feed(input.substr(at, chunk));
        // A byte of the input says when the reader's wait ran out.
        const bool final = (static_cast<unsigned char>(input[at]) & 0x0F) == 0x0F;
        for (tarno::KeyCode k; (k = decoder.next(final)) != tarno::key::None;) {
            if (!validKey(k)) __builtin_trap();
        }
        if (decoder.bufferedBytes() > tarno::longestKeySequence + chunk) __builtin_trap();
    }
    for (int pass = 0; decoder.pending(); ++pass) {
        if (pass > 64) __builtin_trap();
        const tarno::KeyCode k = decoder.next(true);
        if (k != tarno::key::None && !validKey(k)) __builtin_trap();
    }
    std::size_t characters = 0;
    for (std::string_view rest = input; !rest.empty(); ++characters) rest.remove_prefix(tarno::utf8Front(rest).length);
    if (tarno::utf8ToCp437(input).size() != characters) __builtin_trap();
    return 0;
}

// Arbitrary terminal input through the key decoder, in reads of a size the
// first byte chooses: whatever the bytes, every key must be a character or a
// named key, the decoder must hold no more than a key sequence and one read,
// and a final pass must leave nothing pending. The CP437 view of the same
// bytes as text must give one code per character.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/cp437.h"
#include "console/key_decoder.h"

namespace {

bool validKey(tarno::KeyCode k) { return (k >= 0x01 && k <= 0xFF) || (k >= tarno::key::Up && k <= tarno::key::CtrlRight); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t chunk = 1 + data[0] % 64;
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    tarno::KeyDecoder decoder;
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

#pragma once
#include <cassert>
#include <cstddef>
#include <cstdint>

namespace tarno {

// Where a table indexed by code address may be read: a 16-bit address, or
// one of the three bytes past FFFF that ProgramStore keeps for the run loop
// (the wrap sentinel and the two after it). Only a CodeAddress or a 16-bit
// address makes one, so no index beyond them can be written.
class CodeIndex {
public:
    static constexpr uint32_t wrapSentinel = 0x10000;
    static constexpr uint32_t count = wrapSentinel + 3;  // the size of the tables it indexes

    constexpr CodeIndex(uint16_t address) : value_(address) {}  // NOLINT: every address is an index
    template <class T>
    CodeIndex(T) = delete;  // a wider number is made 16 bits first
    // The k-th byte past FFFF, k from 0 to 2.
    static constexpr CodeIndex pastTheEnd(uint32_t k) {
        assert(k < count - wrapSentinel);
        return CodeIndex(wrapSentinel + k, Unchecked{});
    }
    constexpr std::size_t value() const { return value_; }

private:
    friend class CodeAddress;
    struct Unchecked {};
    constexpr CodeIndex(std::size_t value, Unchecked) : value_(value) {}
    std::size_t value_;
};

// The pc as a run holds it. A straight run passes FFFF without a wrap: the
// opcode fetch then reads the A5 of the wrap sentinel, and the run loop puts
// the pc back at the bottom of memory after a look at its stops (see
// ProgramStore). So between two opcode fetches the pc may stand up to three
// bytes past FFFF; address() is what it addresses all the same. Jumps set it
// from 16-bit addresses only (an int does not compile), and only the byte
// fetch moves it on, by at most the three bytes of an instruction: it never
// leaves the range of a CodeIndex. Both hold their value as wide as a host
// index: a 32-bit one costs the run loop a widening move before the dispatch
// of most handlers (between 2 and 3% of its host instructions).
class CodeAddress {
public:
    constexpr CodeAddress() = default;
    constexpr CodeAddress(uint16_t address) : value_(address) {}  // NOLINT: a jump target
    template <class T>
    CodeAddress(T) = delete;  // a computed target is made 16 bits first

    // The 16 bits an instruction sees: wrapped at FFFF.
    [[gnu::always_inline]] constexpr uint16_t address() const { return static_cast<uint16_t>(value_); }
    // The pc is at this address itself, not past FFFF: after a jump, say.
    [[gnu::always_inline]] constexpr bool standsAt(uint16_t address) const { return value_ == address; }
    // Where the next byte is fetched from, past FFFF included.
    [[gnu::always_inline]] constexpr CodeIndex fetchIndex() const {
        assert(value_ < CodeIndex::count);
        return CodeIndex(value_, CodeIndex::Unchecked{});
    }
    [[gnu::always_inline]] constexpr void advance() { ++value_; }
    // The opcode just fetched came from past FFFF.
    [[gnu::always_inline]] constexpr bool fetchedPastTheEnd() const { return value_ > CodeIndex::wrapSentinel; }
    // After such a fetch: the pc at the address it wraps to, where that
    // instruction will be fetched again.
    [[gnu::always_inline]] constexpr void wrapAfterFetch() { value_ -= CodeIndex::wrapSentinel + 1; }

private:
    std::size_t value_ = 0;
};

}  // namespace tarno

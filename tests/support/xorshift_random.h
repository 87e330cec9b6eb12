#pragma once
// xorshift32: a fixed seed gives the same numbers on every machine, so that
// two machines fed from two generators of one seed get the same program and
// peripherals.
#include <cstdint>

namespace tarno::test {

class Random {
public:
    explicit Random(uint32_t seed) : state_(seed != 0 ? seed : 1) {}
    uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    uint32_t below(uint32_t bound) { return next() % bound; }
    uint8_t byte() { return static_cast<uint8_t>(next()); }
    bool chance(uint32_t oneIn) { return below(oneIn) == 0; }

private:
    uint32_t state_;
};

}  // namespace tarno::test

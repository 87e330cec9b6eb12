#pragma once
#include <cstdint>

#include "cpu/state.h"

// The flag rules of the arithmetic instructions, each written once. Every flag
// is taken from the one result computed, in the manner of a hardware adder.

namespace tarno {

// ADD (carry false) and ADDC.
template <class Flags>
[[gnu::always_inline]] inline uint8_t addWithCarry(Flags& flags, uint8_t a, uint8_t source, bool carry) {
    const unsigned sum = a + source + (carry ? 1u : 0u);
    flags.cy = (sum & 0x100) != 0;
    // Bit 4 of a ^ source ^ sum is the carry out of the low nibble.
    flags.ac = ((a ^ source ^ sum) & 0x10) != 0;
    // Overflow: both operands of one sign, the result of the other.
    flags.ov = ((~(a ^ source) & (a ^ sum)) & 0x80) != 0;
    return static_cast<uint8_t>(sum);
}

// SUBB: there is no subtract without borrow on the 8051.
template <class Flags>
[[gnu::always_inline]]
inline uint8_t subtractWithBorrow(Flags& flags, uint8_t a, uint8_t source, bool borrow) {
    const unsigned difference = a - source - (borrow ? 1u : 0u);
    flags.cy = (difference & 0x100) != 0;
    flags.ac = ((a ^ source ^ difference) & 0x10) != 0;
    // Overflow: operands of different signs and the result's sign not the minuend's.
    flags.ov = (((a ^ source) & (a ^ difference)) & 0x80) != 0;
    return static_cast<uint8_t>(difference);
}

// DA A only ever sets CY; AC and OV keep their values.
template <class Flags>
[[gnu::always_inline]] inline uint8_t decimalAdjust(Flags& flags, uint8_t a) {
    unsigned value = a;
    if ((value & 0x0F) > 9 || flags.ac) {
        value += 0x06;
        if (value > 0xFF) flags.cy = true;
        value &= 0xFF;
    }
    if ((value >> 4) > 9 || flags.cy) {
        value += 0x60;
        if (value > 0xFF) flags.cy = true;
        value &= 0xFF;
    }
    return static_cast<uint8_t>(value);
}

template <class Flags>
[[gnu::always_inline]] inline void multiply(Flags& flags, uint8_t& a, uint8_t& b) {
    const unsigned product = unsigned{a} * unsigned{b};
    a = static_cast<uint8_t>(product);
    b = static_cast<uint8_t>(product >> 8);
    flags.cy = false;
    flags.ov = product > 0xFF;
}

// Division by zero is defined: A and B stay, OV is set.
template <class Flags>
[[gnu::always_inline]] inline void divide(Flags& flags, uint8_t& a, uint8_t& b) {
    flags.cy = false;
    if (b == 0) {
        flags.ov = true;
        return;
    }
    const uint8_t quotient = static_cast<uint8_t>(a / b);
    const uint8_t remainder = static_cast<uint8_t>(a % b);
    a = quotient;
    b = remainder;
    flags.ov = false;
}

}  // namespace tarno

/* Single-precision floating point in SDCC's software library: addition,
   multiplication, division, conversions, comparison and a square root by
   Newton's method, on positive values (float_signed.c has the negative ones
   and subtraction). The raw bytes of every result go to external data from
   0100 on. */
#include <stdint.h>

#include "stop_here.h"

#define ROUNDS 12

__xdata __at(0x0100) float results[ROUNDS][8];

static float squareRoot(float x) {
    float guess = x > 1.0f ? x / 2.0f : 1.0f;
    uint8_t n;
    for (n = 0; n < 12; ++n) guess = 0.5f * (guess + x / guess);
    return guess;
}

void main(void) {
    uint8_t i;
    for (i = 0; i < ROUNDS; ++i) {
        float a = (float)(uint16_t)nextRandom() / 37.0f + 300.0f;
        float b = (float)(nextRandom() & 0x7FFF) / 1000.0f + 0.25f;
        results[i][0] = a + b;
        results[i][1] = (a + 1.0f) * (b + 2.0f) / 3.0f;
        results[i][2] = a * b;
        results[i][3] = a / b;
        results[i][4] = squareRoot(b);
        results[i][5] = (float)(uint32_t)(a * 1000.0f);
        results[i][6] = a < b ? a : b;
        results[i][7] = (float)(uint16_t)(b * 100.0f) + 0.5f;
    }
    STOP_HERE();
}

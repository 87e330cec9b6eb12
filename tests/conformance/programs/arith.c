/* 8, 16 and 32-bit arithmetic, signed and unsigned, on pseudo-random
   operands: SDCC turns these into long ADDC/SUBB chains, MUL/DIV and
   library calls. Results go to external data from 0100 on. */
#include <stdint.h>

#include "stop_here.h"

#define ROUNDS 24

/* 24 rounds of eight results take C0, 180 and 300 bytes, so the tables end at 01BF, 057F and 0AFF.
   Raising ROUNDS or widening a row has to keep each table below the start of the next. */
__xdata __at(0x0100) uint8_t results8[ROUNDS][8];
__xdata __at(0x0400) uint16_t results16[ROUNDS][8];
__xdata __at(0x0800) uint32_t results32[ROUNDS][8];

void main(void) {
    uint8_t i;
    for (i = 0; i < ROUNDS; ++i) {
        uint32_t r1 = nextRandom();
        uint32_t r2 = nextRandom();
        /* The low bit forced on in b8, b16 and b32 keeps every divisor below nonzero, also after
           the casts to signed types. */
        uint8_t a8 = (uint8_t)(r1 >> 16), b8 = (uint8_t)(r2 >> 16) | 1;
        uint16_t a16 = (uint16_t)(r1 >> 8), b16 = (uint16_t)(r2 >> 12) | 1;
        int16_t s16 = (int16_t)a16, t16 = (int16_t)b16;
        uint32_t a32 = r1 ^ (r2 << 7), b32 = (r2 >> 3) | 1;
        /* b32 is at most 1FFFFFFF, so t32 lies between -1 and -2000000 hex: a divisor that is
           negative and not zero. For b32 = 100 hex it is -17. */
        int32_t s32 = (int32_t)a32, t32 = -(int32_t)(b32 >> 4) - 1;

        results8[i][0] = a8 + b8;
        results8[i][1] = a8 - b8;
        results8[i][2] = a8 * b8;
        results8[i][3] = a8 / b8;
        results8[i][4] = a8 % b8;
        results8[i][5] = (uint8_t)((int8_t)a8 / (int8_t)b8);
        /* The masks keep each shift count below the width of the shifted type. */
        results8[i][6] = a8 << (b8 & 7);
        results8[i][7] = (uint8_t)((int8_t)a8 >> (b8 & 7));

        results16[i][0] = a16 + b16;
        results16[i][1] = a16 - b16;
        results16[i][2] = a16 * b16;
        results16[i][3] = a16 / b16;
        results16[i][4] = a16 % b16;
        results16[i][5] = (uint16_t)(s16 / t16);
        results16[i][6] = (uint16_t)(s16 % t16);
        results16[i][7] = (uint16_t)(s16 >> (b16 & 15));

        results32[i][0] = a32 + b32;
        results32[i][1] = a32 - b32;
        results32[i][2] = a32 * b32;
        results32[i][3] = a32 / b32;
        results32[i][4] = a32 % b32;
        results32[i][5] = (uint32_t)(s32 / t32);
        results32[i][6] = (uint32_t)(s32 % t32);
        results32[i][7] = (a32 << (b32 & 31)) ^ (a32 >> (b32 & 15));
    }
    STOP_HERE();
}

/* Single-precision floating point with signs: subtraction, negation, and
   addition, multiplication and division with negative operands, negative
   conversions and comparisons. SDCC's assembly float routines keep an
   operand's sign in PSW bit 1 (F1), so every result here depends on that bit
   being kept. Fixed cases go to external data from 0080 on, the raw bytes of
   the pseudo-random rounds from 0100 on. */
#include <stdint.h>

#include "stop_here.h"

#define ROUNDS 12

__xdata __at(0x0080) float fixed[8];
__xdata __at(0x00A0) int32_t truncated[4];
__xdata __at(0x00B0) uint8_t checks[8];
__xdata __at(0x0100) float results[ROUNDS][10];

/* volatile: computed when the program runs, not folded by the compiler. */
static volatile float two5 = 2.5f, seven25 = 7.25f, minus3 = -3.0f, half = 0.5f;

static float signedValue(void) {
    float v = (float)(uint16_t)nextRandom() / 97.0f;
    return (nextRandom() & 1) ? -v : v;
}

void main(void) {
    uint8_t i;
    fixed[0] = two5 - seven25;           /* -4.75 */
    fixed[1] = seven25 - two5;           /* 4.75 */
    fixed[2] = -two5 * seven25;          /* -18.125 */
    fixed[3] = minus3 * minus3;          /* 9 */
    fixed[4] = minus3 / half;            /* -6 */
    fixed[5] = -seven25 / minus3;        /* 2.41666... */
    fixed[6] = minus3 + two5;            /* -0.5 */
    fixed[7] = -(two5 - two5);           /* -0 */
    truncated[0] = (int32_t)(two5 - seven25);
    truncated[1] = (int32_t)(minus3 * seven25);
    truncated[2] = (int32_t)(-seven25 / half);
    truncated[3] = (int32_t)minus3;
    checks[0] = fixed[0] == -4.75f;
    checks[1] = fixed[2] == -18.125f;
    checks[2] = fixed[4] == -6.0f;
    checks[3] = minus3 < two5;
    checks[4] = -seven25 < minus3;
    checks[5] = two5 - seven25 < 0.0f;
    checks[6] = truncated[0] == -4;
    checks[7] = (float)truncated[1] == -21.0f;
    for (i = 0; i < ROUNDS; ++i) {
        float a = signedValue();
        float b = signedValue() + (i & 1 ? -0.125f : 0.125f);
        results[i][0] = a - b;
        results[i][1] = b - a;
        results[i][2] = -a + b;
        results[i][3] = a * b;
        results[i][4] = -a * b;
        results[i][5] = a / b;
        results[i][6] = (a - b) * (a + b) / (b - 1.5f);
        results[i][7] = (float)(int32_t)(a * -100.0f);
        results[i][8] = a < b ? a - b : b - a;
        results[i][9] = (float)(int16_t)(b * 10.0f) - a;
    }
    STOP_HERE();
}

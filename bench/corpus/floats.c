/* Corpus program: floating point from SDCC's library - a square root by
 * Newton's method, a polynomial, conversions to and from integers. Ends on
 * the undefined opcode A5. */
#include <stdint.h>

static volatile float sinkf;
static volatile int16_t sink;

static float root(float x)
{
    float guess = x > 1.0f ? x / 2.0f : 1.0f;
    for (uint8_t i = 0; i < 8; i++)
        guess = (guess + x / guess) * 0.5f;
    return guess;
}

void main(void)
{
    float total = 0.0f;
    int16_t whole = 0;
    for (int16_t n = 1; n <= 120; n++) {
        float x = (float)n * 0.75f;
        float y = ((0.5f * x - 1.25f) * x + 3.0f) * x - 7.5f;
        total += root(x) + y / (x + 1.0f);
        whole += (int16_t)(y / 16.0f);
    }
    sinkf = total;
    sink = whole;
    __asm
        .db 0xa5
    __endasm;
}

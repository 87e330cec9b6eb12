/* Corpus program: integer signal processing - a FIR filter over 16-bit
 * samples in external memory with 32-bit sums, a moving average, a search
 * for the extremes and a small state machine on the result. Ends on the
 * undefined opcode A5. */
#include <stdint.h>

#define SAMPLES 128
#define TAPS 8

static __xdata int16_t samples[SAMPLES];
static __xdata int16_t filtered[SAMPLES];
static __code const int16_t taps[TAPS] = {3, -7, 19, 41, 41, 19, -7, 3};
static volatile int32_t sink;

enum state { IDLE, RISING, FALLING };

void main(void)
{
    uint16_t seed = 1;
    int32_t result = 0;
    for (uint8_t round = 0; round < 40; round++) {
        for (uint8_t i = 0; i < SAMPLES; i++) {
            seed = seed * 75u + 74u;
            samples[i] = (int16_t)(seed >> 4) - 2048;
        }
        for (uint8_t i = TAPS; i < SAMPLES; i++) {
            int32_t sum = 0;
            for (uint8_t k = 0; k < TAPS; k++)
                sum += (int32_t)samples[i - k] * taps[k];
            filtered[i] = (int16_t)(sum >> 7);
        }
        int16_t low = 32767, high = -32768;
        int32_t average = 0;
        enum state state = IDLE;
        uint8_t edges = 0;
        for (uint8_t i = TAPS; i < SAMPLES; i++) {
            int16_t value = filtered[i];
            if (value < low) low = value;
            if (value > high) high = value;
            average += value;
            switch (state) {
            case IDLE: state = value > 0 ? RISING : FALLING; break;
            case RISING: if (value < -100) { state = FALLING; edges++; } break;
            case FALLING: if (value > 100) { state = RISING; edges++; } break;
            }
        }
        result += average / (SAMPLES - TAPS) + high - low + edges;
    }
    sink = result;
    __asm
        .db 0xa5
    __endasm;
}

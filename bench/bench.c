/* TARNO's speed benchmark in compiled C: what SDCC makes of ordinary 8051
 * code - a CRC16 over external data, a bubble sort of 16-bit values, and
 * 16- and 32-bit library arithmetic (multiply, divide, shifts). It runs a
 * fixed number of rounds and ends on the undefined opcode A5. */
#include <stdint.h>

#define ROUNDS 3600
#define DATA_LENGTH 512
#define SORT_LENGTH 48

static __xdata uint8_t data[DATA_LENGTH];
static __xdata uint16_t table[SORT_LENGTH];
static volatile uint16_t sink16;
static volatile uint32_t sink32;

static uint16_t crc16(const __xdata uint8_t *bytes, uint16_t length, uint16_t crc)
{
    while (length--) {
        crc ^= (uint16_t)*bytes++ << 8;
        for (uint8_t bit = 0; bit < 8; bit++) {
            if (crc & 0x8000)
                crc = (crc << 1) ^ 0x1021;
            else
                crc <<= 1;
        }
    }
    return crc;
}

static void fill(uint16_t seed)
{
    for (uint16_t i = 0; i < DATA_LENGTH; i++) {
        seed = seed * 25173u + 13849u;
        data[i] = (uint8_t)(seed >> 8);
    }
    for (uint8_t i = 0; i < SORT_LENGTH; i++) {
        seed = seed * 25173u + 13849u;
        table[i] = seed;
    }
}

static void bubbleSort(void)
{
    for (uint8_t end = SORT_LENGTH - 1; end > 0; end--) {
        for (uint8_t i = 0; i < end; i++) {
            if (table[i] > table[i + 1]) {
                uint16_t t = table[i];
                table[i] = table[i + 1];
                table[i + 1] = t;
            }
        }
    }
}

static uint32_t arithmetic(uint16_t seed)
{
    uint32_t total = 0;
    for (uint8_t i = 1; i < 40; i++) {
        uint16_t x = seed + i;
        uint32_t wide = (uint32_t)x * (uint32_t)(x ^ 0x5A5A);
        total += wide / (uint32_t)(i * 7u + 3u);
        total ^= total << 3;
        sink16 = x / i + x % (uint16_t)(i + 1);
    }
    return total;
}

void main(void)
{
    uint16_t crc = 0xFFFF;
    uint32_t total = 0;
    for (uint16_t round = 0; round < ROUNDS; round++) {
        fill(crc + round);
        crc = crc16(data, DATA_LENGTH, crc);
        bubbleSort();
        total += arithmetic(crc);
    }
    sink16 = crc;
    sink32 = total;
    __asm
        .db 0xa5
    __endasm;
}

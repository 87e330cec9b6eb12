/* CRC-16/CCITT bit by bit and by table, CRC-32 bit by bit, and an 8-bit
   checksum, over a pseudo-random buffer in external data. The results and
   the table go to external data from 0100 on. */
#include <stdint.h>

#include "stop_here.h"

#define LENGTH 256

__xdata __at(0x0100) uint8_t buffer[LENGTH];
__xdata __at(0x0200) uint16_t table[256];
__xdata __at(0x0400) uint32_t results[4];

static uint16_t crc16Bitwise(void) {
    uint16_t crc = 0xFFFF;
    uint16_t i;
    for (i = 0; i < LENGTH; ++i) {
        uint8_t bit;
        crc ^= (uint16_t)buffer[i] << 8;
        for (bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
    }
    return crc;
}

static void makeTable(void) {
    uint16_t n;
    for (n = 0; n < 256; ++n) {
        uint16_t crc = n << 8;
        uint8_t bit;
        for (bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
        table[n] = crc;
    }
}

static uint16_t crc16Table(void) {
    uint16_t crc = 0xFFFF;
    uint16_t i;
    for (i = 0; i < LENGTH; ++i) crc = (crc << 8) ^ table[(uint8_t)(crc >> 8) ^ buffer[i]];
    return crc;
}

static uint32_t crc32Bitwise(void) {
    uint32_t crc = 0xFFFFFFFFUL;
    uint16_t i;
    for (i = 0; i < LENGTH; ++i) {
        uint8_t bit;
        crc ^= buffer[i];
        for (bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320UL : crc >> 1;
    }
    return ~crc;
}

void main(void) {
    uint16_t i;
    uint8_t sum = 0;
    for (i = 0; i < LENGTH; ++i) buffer[i] = (uint8_t)(nextRandom() >> 13);
    makeTable();
    results[0] = crc16Bitwise();
    results[1] = crc16Table();
    results[2] = crc32Bitwise();
    for (i = 0; i < LENGTH; ++i) sum += buffer[i];
    results[3] = sum;
    STOP_HERE();
}

/* String and memory functions of SDCC's library and a hand-written number
   formatter, on text in code, internal and external memory. The results go
   to external data from 0100 on. */
#include <stdint.h>
#include <string.h>

#include "stop_here.h"

__xdata __at(0x0100) char text[96];
__xdata __at(0x0200) char copy[96];
__xdata __at(0x0300) int16_t results[16];
__xdata __at(0x0400) char formatted[64];

static const char greeting[] = "The quick brown fox jumps over the lazy dog";

static uint8_t formatNumber(__xdata char* out, int32_t value) {
    char digits[12];
    uint8_t n = 0, length = 0;
    uint32_t magnitude = value < 0 ? (uint32_t)(-value) : (uint32_t)value;
    /* Digits come out lowest first and are then copied backwards: -305 is stored as 5, 0, 3 and
       written as "-305", returning 4 without the terminator. The do loop gives zero its one digit. */
    do {
        digits[n++] = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) out[length++] = '-';
    while (n > 0) out[length++] = digits[--n];
    out[length] = '\0';
    return length;
}

void main(void) {
    uint8_t at = 0, i;
    strcpy(text, greeting);
    results[0] = strlen(text);
    memcpy(copy, text, sizeof greeting);
    results[1] = strcmp(copy, text);
    /* Index 10 holds the b of "brown". X sorts before b, so results[2] is 0, while the first ten
       characters still match for strncmp. */
    copy[10] = 'X';
    results[2] = strcmp(copy, text) > 0;
    results[3] = strncmp(copy, text, 10);
    results[4] = strchr(text, 'z') - text;
    results[5] = strrchr(text, 'o') - text;
    memset(copy + 20, '*', 12);
    results[6] = memcmp(copy, text, 20);
    strcat(text, "!");
    results[7] = strlen(text);
    for (i = 0; i < 6; ++i) {
        /* The shift grows from 0 to 25 bits, so the six numbers with their spaces need at most 48
           bytes of formatted. */
        at += formatNumber(formatted + at, (int32_t)nextRandom() >> i * 5);
        /* Overwrites the terminator; the next number starts right after. */
        formatted[at++] = ' ';
    }
    results[8] = at;
    STOP_HERE();
}

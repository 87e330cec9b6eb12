/* Corpus program: text handling as firmware does it - numbers formatted
 * into buffers with sprintf, strings copied, compared and searched through
 * generic pointers, a checksum over the result. Ends on the undefined
 * opcode A5. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

static __xdata char line[64];
static __xdata char copy[64];
static volatile uint16_t sink;

static const char *const words[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot"};

static uint16_t checksum(const char *text)
{
    uint16_t sum = 0;
    while (*text)
        sum = (sum << 1) + (uint8_t)*text++;
    return sum;
}

void main(void)
{
    uint16_t total = 0;
    for (uint16_t round = 0; round < 300; round++) {
        sprintf(line, "%s=%u,%x;", words[round % 6], round, round * 7u);
        strcpy(copy, line);
        strcat(copy, words[(round + 1) % 6]);
        total += checksum(copy) + strlen(copy);
        if (strcmp(copy, line) > 0)
            total++;
        if (strchr(copy, '='))
            total += 2;
        memset(line, ' ', sizeof line - 1);
        memcpy(line, copy, 16);
    }
    sink = total;
    __asm
        .db 0xa5
    __endasm;
}

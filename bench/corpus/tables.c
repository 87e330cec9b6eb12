/* Corpus program: what control firmware is made of - bit variables, lookup
 * tables in code memory, a ring buffer in internal RAM, shifts and masks of
 * port-like values, a structure array in external memory. Ends on the
 * undefined opcode A5. */
#include <stdint.h>

static __code const uint8_t gray[16] = {0, 1, 3, 2, 6, 7, 5, 4, 12, 13, 15, 14, 10, 11, 9, 8};
static __data uint8_t ring[16];
static uint8_t head, tail;
static __bit overflow;
static __bit odd;

struct channel {
    uint8_t id;
    uint16_t count;
    uint8_t flags;
};
static __xdata struct channel channels[8];
static volatile uint16_t sink;

static void put(uint8_t value)
{
    uint8_t next = (head + 1) & 15;
    if (next == tail) {
        overflow = 1;
        return;
    }
    ring[head] = value;
    head = next;
}

static uint8_t take(void)
{
    uint8_t value = ring[tail];
    tail = (tail + 1) & 15;
    return value;
}

void main(void)
{
    uint16_t total = 0;
    uint8_t port = 0x5A;
    for (uint8_t i = 0; i < 8; i++) {
        channels[i].id = i;
        channels[i].count = 0;
        channels[i].flags = 0;
    }
    for (uint16_t round = 0; round < 2000; round++) {
        port = (port << 1) | (port >> 7);
        odd = port & 1;
        put(gray[port & 15]);
        put(gray[port >> 4]);
        while (head != tail) {
            uint8_t value = take();
            struct channel __xdata *c = &channels[value & 7];
            c->count++;
            if (odd)
                c->flags |= 1 << (value >> 3);
            else
                c->flags &= ~(1 << (value & 3));
            total += c->count ^ c->flags;
        }
        if (overflow)
            total++;
    }
    sink = total;
    __asm
        .db 0xa5
    __endasm;
}

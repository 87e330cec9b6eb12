/* Timer and serial: a 1 kHz tick from Timer 0 and an interrupt-driven serial
 * port at 9600 baud (Timer 1 in mode 2, TH1 = FD at 11.0592 MHz), with a ring
 * buffer each way and printf on top. Every 20 ticks it prints a line with the
 * tick count and echoes whatever bytes came in; after the fifth line it waits
 * for the last byte to leave, turns interrupts off and stops in a jump to
 * itself.
 * Build: examples/timer_serial/build.sh (needs sdcc)
 * Run:   tarno --batch examples/timer_serial/timer_serial.hex --timed --json
 */
#include <8052.h>
#include <stdio.h>

/* 65536 - 922: 922 machine cycles of 12 clocks at 11.0592 MHz is 1.0004 ms. */
#define TICK_RELOAD 0xFC66u
#define RING_SIZE 16u /* a power of two: the indices wrap with a mask */
#define LINES 5
#define TICKS_PER_LINE 20

static volatile unsigned int ticks;
static volatile __xdata unsigned char tx_ring[RING_SIZE];
static volatile unsigned char tx_head, tx_tail;
static volatile __bit tx_busy;
static volatile __xdata unsigned char rx_ring[RING_SIZE];
static volatile unsigned char rx_head, rx_tail;

void timer0_isr(void) __interrupt(1)
{
    TL0 = TICK_RELOAD & 0xFF;
    TH0 = TICK_RELOAD >> 8;
    ticks++;
}

void serial_isr(void) __interrupt(4)
{
    if (RI) {
        RI = 0;
        if ((unsigned char)(rx_head - rx_tail) < RING_SIZE) {
            rx_ring[rx_head & (RING_SIZE - 1)] = SBUF;
            rx_head++;
        }
    }
    if (TI) {
        TI = 0;
        if (tx_tail != tx_head) {
            SBUF = tx_ring[tx_tail & (RING_SIZE - 1)];
            tx_tail++;
        } else {
            tx_busy = 0;
        }
    }
}

int putchar(int c)
{
    while ((unsigned char)(tx_head - tx_tail) >= RING_SIZE)
        ; /* full: the serial interrupt makes room */
    ES = 0;
    if (tx_busy) {
        tx_ring[tx_head & (RING_SIZE - 1)] = c;
        tx_head++;
    } else {
        tx_busy = 1;
        SBUF = c;
    }
    ES = 1;
    return c;
}

static unsigned int ticks_now(void)
{
    unsigned int t;
    ET0 = 0;
    t = ticks;
    ET0 = 1;
    return t;
}

void main(void)
{
    unsigned char line;
    unsigned int next = TICKS_PER_LINE;

    TMOD = 0x21; /* Timer 1: mode 2 (baud rate); Timer 0: mode 1 (tick) */
    TH1 = 0xFD;
    TL1 = 0xFD;
    TL0 = TICK_RELOAD & 0xFF;
    TH0 = TICK_RELOAD >> 8;
    SCON = 0x50; /* mode 1, receiver on */
    TR1 = 1;
    TR0 = 1;
    ET0 = 1;
    ES = 1;
    EA = 1;

    for (line = 1; line <= LINES; line++) {
        while (ticks_now() < next)
            ;
        next += TICKS_PER_LINE;
        printf("tick %u line %u", ticks_now(), (unsigned)line);
        while (rx_tail != rx_head) {
            putchar(' ');
            putchar(rx_ring[rx_tail & (RING_SIZE - 1)]);
            rx_tail++;
        }
        printf("\r\n");
    }
    while (tx_busy)
        ;
    EA = 0;
    for (;;)
        ;
}

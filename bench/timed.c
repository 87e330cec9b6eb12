/* TARNO's timed-mode benchmark: a Timer 0 interrupt at 1 kHz (11.0592 MHz,
 * mode 1, reload FC66) counts ticks, the serial port sends a line at 9600
 * baud (Timer 1 mode 2, TH1 = FD) every 10 ticks from an interrupt-driven
 * ring buffer, and the main program does CRC16 work between the lines. It
 * ends on the undefined opcode A5 after SECONDS seconds of simulated time. */
#include <8051.h>
#include <stdint.h>

#define SECONDS 120

static volatile uint16_t ticks;
static volatile uint16_t milliseconds;
static volatile uint8_t seconds;
static __xdata uint8_t ring[64];
static volatile uint8_t head, tail;
static volatile __bit sending;
static volatile uint16_t sink;

void timer0_isr(void) __interrupt(1)
{
    TH0 = 0xFC;
    TL0 = 0x66;
    ticks++;
    if (++milliseconds == 1000) {
        milliseconds = 0;
        seconds++;
    }
}

void serial_isr(void) __interrupt(4)
{
    if (TI) {
        TI = 0;
        if (head != tail) {
            SBUF = ring[tail];
            tail = (tail + 1) & 63;
        } else {
            sending = 0;
        }
    }
    if (RI) RI = 0;
}

static void put(char c)
{
    uint8_t next = (head + 1) & 63;
    while (next == tail)
        ;
    ring[head] = c;
    head = next;
    if (!sending) {
        sending = 1;
        TI = 1;
    }
}

static void putNumber(uint16_t n)
{
    char digits[5];
    uint8_t count = 0;
    do {
        digits[count++] = '0' + n % 10;
        n /= 10;
    } while (n != 0);
    while (count != 0) put(digits[--count]);
    put('\n');
}

static uint16_t crc16(uint16_t crc, uint8_t byte)
{
    crc ^= (uint16_t)byte << 8;
    for (uint8_t bit = 0; bit < 8; bit++) {
        if (crc & 0x8000)
            crc = (crc << 1) ^ 0x1021;
        else
            crc <<= 1;
    }
    return crc;
}

void main(void)
{
    uint16_t crc = 0xFFFF;
    uint16_t shown = 0;
    uint8_t i = 0;
    TMOD = 0x21;
    TH1 = 0xFD;
    TL1 = 0xFD;
    SCON = 0x50;
    TR1 = 1;
    TH0 = 0xFC;
    TL0 = 0x66;
    ET0 = 1;
    ES = 1;
    EA = 1;
    TR0 = 1;
    for (;;) {
        uint16_t now;
        crc = crc16(crc, i++);
        EA = 0;
        now = ticks;
        EA = 1;
        if (seconds >= SECONDS) break;
        if (now - shown >= 10) {
            shown = now;
            putNumber(now);
        }
    }
    sink = crc;
    while (sending)
        ;
    __asm
        .db 0xa5
    __endasm;
}

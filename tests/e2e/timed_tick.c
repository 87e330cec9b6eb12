/* The usual SDCC tick counter: Timer 0 (mode 1, 1 ms at 11.0592 MHz)
 * interrupts count ticks while main waits for three of them, then shows the
 * count on P1 and ends on the undefined opcode A5. Untimed, the wait never
 * ends. */
#include <8051.h>

volatile unsigned char ticks;

void timer0_isr(void) __interrupt(1)
{
    TH0 = 0xFC;
    TL0 = 0x66;
    ticks++;
}

void main(void)
{
    TMOD = 0x01;
    TH0 = 0xFC;
    TL0 = 0x66;
    ET0 = 1;
    EA = 1;
    TR0 = 1;
    while (ticks < 3)
        ;
    P1 = ticks;
    __asm
        .db 0xa5
    __endasm;
}

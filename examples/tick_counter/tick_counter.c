/* Tick counter: Timer 0 interrupts count up `ticks`; main waits for three
 * of them. Without timers the wait never ends; with them it ends after
 * three overflows of Timer 0 in mode 1 (3 x 65536 machine cycles).
 * Build: examples/tick_counter/build.sh (needs sdcc)
 * Run:   tarno --batch examples/tick_counter/tick_counter.hex --timed --json
 */
#include <8052.h>

volatile unsigned char ticks;
volatile unsigned char passed;

void timer0_isr(void) __interrupt(1)
{
    ticks++;
}

void main(void)
{
    TMOD = 0x01;        /* Timer 0: mode 1, 16 bits, counts machine cycles */
    TH0 = 0;
    TL0 = 0;
    ET0 = 1;
    EA = 1;
    TR0 = 1;
    while (ticks < 3)
        ;
    passed = 1;         /* the next line: reached once three ticks came */
    EA = 0;             /* nothing can fire any more: the jump to itself ends the run */
    while (1)
        ;
}

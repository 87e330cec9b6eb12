/* A small C program to debug by name in TARNO.
   Build: sdcc -mmcs51 --debug -o demo.ihx demo.c
   Run:   tarno demo.ihx */
#include <8052.h>

struct point {
    int x;
    char y;
};

unsigned char ticks;
int total;
struct point where;
__xdata long big_count;

void timer0_isr(void) __interrupt(1)
{
    ticks++;
}

int add(int a, int b)
{
    return a + b;
}

int sum_to(unsigned char n)
{
    int s = 0;
    unsigned char i;
    for (i = 1; i <= n; i++) {
        s = add(s, i);
    }
    return s;
}

void main(void)
{
    TMOD = 0x02;
    TH0 = 0x00;
    ET0 = 1;
    EA = 1;
    TR0 = 1;
    where.x = 3;
    where.y = 'p';
    while (1) {
        total = sum_to(10);
        big_count++;
        P1 = ticks;
    }
}

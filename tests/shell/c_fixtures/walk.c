/* Stepped through by line, and its variables read, by the tests of the step
   and variable commands; the line numbers are in their tables. */
#include <8052.h>

struct point { int x; char y; };

unsigned char counter;
int total;
long big = -100000;
float ratio = 1.5;
__xdata int table[4] = {1, -2, 3, 4};
struct point where = {3, 'p'};
__bit flag;
__code const char hello[] = "hi";
const char *name = hello;
__xdata unsigned char *cursor = (__xdata unsigned char *)0x1234;

int square(int v)
{
    return v * v;
}

int fact(int n) __reentrant
{
    if (n <= 1)
        return 1;
    return n * fact(n - 1);
}

void timer0(void) __interrupt(1)
{
    counter += 10;
}

void main(void)
{
    unsigned char i;
    total = square(3);
    for (i = 0; i < 2; i++)
        counter += i;
    total = fact(3);
    flag = 1;
    P1 = i;
    while (1)
        ;
}

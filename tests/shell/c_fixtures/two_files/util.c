/* Compiled apart from main.c and linked with it: a static of the same name
   as main.c's, a function static, bits and a reentrant function whose locals
   live on the stack. */
#include "util.h"

static int counter = 500;
__bit ready;
__bit done;
struct flags fields;
__xdata unsigned char xbuf[16];

int bump(int by)
{
    static int calls;
    calls++;
    counter += by;
    ready = 1;
    return counter;
}

int product(int a, int b)
{
    int r = a * b;
    done = 1;
    return r;
}

int sum_to(unsigned char n) __reentrant
{
    volatile int total = 0;
    volatile unsigned char k;
    for (k = 1; k <= n; k++)
        total += k;
    return total;
}

/* An outer name that an inner block hides for a while: after the block the
   loop's t is the outer one again. */
unsigned char shade(unsigned char n)
{
    volatile unsigned char t = 1;
    unsigned char j;
    {
        volatile unsigned char t = 9;
        t++;
        xbuf[15] = t;
    }
    for (j = 0; j < n; j++)
        t += (unsigned char)sum_to(j);
    return t;
}

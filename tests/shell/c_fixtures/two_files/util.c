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

/* For the expressions, set by their initialisers before main runs: a struct
   with an array member and a struct inside it, a union, and a pointer into
   each space SDCC has one for. */
struct reading { unsigned char id; int samples[3]; struct flags f; };
union word { unsigned int w; unsigned char b[2]; };

struct reading probe = {7, {10, -20, 30}, {2, -1, 0x33}};
union word uw = {0x1234};
__code unsigned char ctab[4] = {'T', 'A', 'R', 'N'};
__idata unsigned char ival = 0x99;
__data int dval = -321;
struct reading *gp = &probe;
__xdata unsigned char *xp = &xbuf[1];
unsigned char *gx = &xbuf[14];
__code unsigned char *cp = &ctab[2];
__idata unsigned char *ip = &ival;
__data int *dp = &dval;

/* The first file of the two-file fixture: blocks that declare the same name,
   a static named as util.c's, arrays and structs too wide for one line. */
#include <8052.h>
#include "util.h"

struct pair { int first; long second; char tag; };

static int counter = 7;
struct pair parr[3] = {{1, 100000, 'a'}, {-2, -200000, 'b'}, {3, 300000, 'c'}};
int result;

void main(void)
{
    unsigned char i;
    unsigned char last = 0;
    {
        volatile unsigned char s = 9;
        s++;
        P1 = s;
    }
    {
        volatile unsigned char s = 4;
        for (i = 0; i < 3; i++) {
            s += i;
            xbuf[i] = s;
        }
        last = s;
    }
    fields.u = 5;
    fields.d = -3;
    fields.last = 0x42;
    counter += bump(3);
    result = product(counter, last);
    result += sum_to(4);
    xbuf[14] = shade(3);
    while (1)
        ;
}

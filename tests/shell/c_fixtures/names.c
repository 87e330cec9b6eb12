/* Breakpoints and watchpoints by name: a function whose name reads as
   hexadecimal, and variables of several spaces and sizes. */
#include <8052.h>

unsigned char hits;
int counter;
__xdata unsigned int xcount;
__bit flag;
char *gpt;

unsigned char add(unsigned char a, unsigned char b)
{
    return a + b;
}

void main(void)
{
    unsigned char i;
    for (i = 0; i < 5; i++) {
        hits = add(hits, 1);
        counter += 300;
        xcount++;
        flag = !flag;
        gpt = (char *)&hits;
    }
    while (1)
        ;
}

/* The second file of the two-file fixture: what main.c calls. */
#ifndef UTIL_H
#define UTIL_H

struct flags { unsigned u : 3; signed d : 4; unsigned char last; };

extern struct flags fields;
extern __xdata unsigned char xbuf[16];

int bump(int by);
int product(int a, int b);
int sum_to(unsigned char n) __reentrant;
unsigned char shade(unsigned char n);

#endif

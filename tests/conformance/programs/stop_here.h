/* Ends a conformance program: the undefined opcode A5 stops TARNO's batch
   mode, and the comparison puts s51's breakpoint on it. */
#ifndef STOP_HERE_H
#define STOP_HERE_H

#define STOP_HERE() \
    do { \
        __asm \
        .db 0xa5 \
        __endasm; \
    } while (0)

/* A small linear congruential generator, so that every program computes on
   values nobody picked by hand. */
static unsigned long lcgState = 12345UL;

static unsigned long nextRandom(void) {
    lcgState = lcgState * 1103515245UL + 12345UL;
    return lcgState;
}

#endif

/* Sorting: an insertion sort of 16-bit values and a quicksort of 32-bit
   values in external data, and a bubble sort of bytes in internal RAM whose
   result is copied out. Everything lands in external data from 0100 on. */
#include <stdint.h>

#include "stop_here.h"

#define WORDS 120
#define LONGS 80
#define BYTES 40

__xdata __at(0x0100) uint16_t words[WORDS];
__xdata __at(0x0400) uint32_t longs[LONGS];
__xdata __at(0x0800) uint8_t bytesOut[BYTES];
__xdata __at(0x0900) uint16_t checks[4];

static uint8_t bytes[BYTES];

static void insertionSort(void) {
    uint8_t i;
    /* Before each round words[0] to words[i - 1] are sorted. Larger values move up one place until
       v fits; the strict comparison leaves equal values in their order. */
    for (i = 1; i < WORDS; ++i) {
        uint16_t v = words[i];
        uint8_t j = i;
        /* j is tested first, so words[j - 1] is not read at j = 0. */
        while (j > 0 && words[j - 1] > v) {
            words[j] = words[j - 1];
            --j;
        }
        words[j] = v;
    }
}

static void quickSort(int16_t low, int16_t high) {
    while (low < high) {
        uint32_t pivot = longs[(low + high) / 2];
        /* The indices are signed because j can pass below zero: for the values 1, 2 at 0 and 1 the
           swap at index 0 leaves i = 1 and j = -1. */
        int16_t i = low, j = high;
        while (i <= j) {
            while (longs[i] < pivot) ++i;
            while (longs[j] > pivot) --j;
            /* Equal indices also swap and step, which makes i and j cross and ends the loop. */
            if (i <= j) {
                uint32_t t = longs[i];
                longs[i] = longs[j];
                longs[j] = t;
                ++i;
                --j;
            }
        }
        /* Recursing into the shorter side and looping on the longer one gives a nested call at
           most half of the range. */
        if (j - low < high - i) {
            quickSort(low, j);
            low = i;
        } else {
            quickSort(i, high);
            high = j;
        }
    }
}

static void bubbleSort(void) {
    uint8_t i, j;
    /* After pass i the last i + 1 bytes are in their final places, so the inner loop stops earlier
       each time. */
    for (i = 0; i < BYTES - 1; ++i)
        for (j = 0; j < BYTES - 1 - i; ++j)
            if (bytes[j] > bytes[j + 1]) {
                uint8_t t = bytes[j];
                bytes[j] = bytes[j + 1];
                bytes[j + 1] = t;
            }
}

void main(void) {
    uint8_t i;
    for (i = 0; i < WORDS; ++i) words[i] = (uint16_t)(nextRandom() >> 9);
    for (i = 0; i < LONGS; ++i) longs[i] = nextRandom() ^ (nextRandom() << 11);
    for (i = 0; i < BYTES; ++i) bytes[i] = (uint8_t)(nextRandom() >> 17);
    insertionSort();
    quickSort(0, LONGS - 1);
    bubbleSort();
    for (i = 0; i < BYTES; ++i) bytesOut[i] = bytes[i];
    /* Counts neighbours in the wrong order, 0 for a sorted array. */
    checks[0] = 0;
    for (i = 1; i < WORDS; ++i)
        if (words[i - 1] > words[i]) ++checks[0];
    checks[1] = 0;
    for (i = 1; i < LONGS; ++i)
        if (longs[i - 1] > longs[i]) ++checks[1];
    STOP_HERE();
}

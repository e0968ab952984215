/*
 * main.c: the word files of the FFTs of this folder.
 *
 *   NAME [--inverse] IN_REAL IN_IMAG OUT_REAL OUT_IMAG [EXPONENT]
 *
 * reads 16-bit hex words, one a line, writes out_bits-bit hex words with
 * CR LF, and the block exponent as a decimal line to EXPONENT where given.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "construct.h"

#define MAX_POINTS (1L << 16)

long read_words(const char *name, int bits, int32_t *words, long max)
{
    FILE *f = fopen(name, "rb");
    char line[80];
    long n = 0;
    if (f == NULL)
        return -1;
    while (fgets(line, sizeof line, f) != NULL) {
        char *end;
        unsigned long long v = strtoull(line, &end, 16);
        if (end == line)
            continue;
        if (n == max) {
            fclose(f);
            return -1;
        }
        v &= (1ULL << bits) - 1;
        words[n++] = (int32_t)(v >> (bits - 1) ? (long long)v - (1LL << bits) : (long long)v);
    }
    fclose(f);
    return n;
}

static int write_words(const char *name, const int32_t *words, long n)
{
    FILE *f = fopen(name, "wb");
    long i;
    if (f == NULL)
        return -1;
    for (i = 0; i < n; ++i)
        fprintf(f, "%0*lX\r\n", (out_bits + 3) / 4,
                (unsigned long)words[i] & ((1UL << out_bits) - 1));
    return fclose(f);
}

int main(int argc, char **argv)
{
    static int32_t re[MAX_POINTS], im[MAX_POINTS];
    int inverse = argc > 1 && strcmp(argv[1], "--inverse") == 0;
    char **a = argv + 1 + inverse;
    long n, ni;
    int e;
    if (argc - 1 - inverse < 4) {
        fprintf(stderr, "usage: %s [--inverse] IN_REAL IN_IMAG OUT_REAL OUT_IMAG [EXPONENT]\n",
                argv[0]);
        return 2;
    }
    n = read_words(a[0], 16, re, MAX_POINTS);
    ni = read_words(a[1], 16, im, MAX_POINTS);
    if (n < 1 || ni != n) {
        fprintf(stderr, "%s: %s and %s: no words, or not as many\n", argv[0], a[0], a[1]);
        return 1;
    }
    e = fft(n, inverse, re, im);
    if (e < 0) {
        fprintf(stderr, "%s: %ld points: not a size it takes\n", argv[0], n);
        return 1;
    }
    if (write_words(a[2], re, n) != 0 || write_words(a[3], im, n) != 0)
        return 1;
    if (a[4] != NULL) {
        FILE *f = fopen(a[4], "wb");
        if (f == NULL || fprintf(f, "%d\r\n", e) < 0 || fclose(f) != 0)
            return 1;
    }
    return 0;
}

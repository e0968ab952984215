/*
 * fft_q15.c: an example device for the walk-through of fftdata's README, a
 * plain C99 program written from the datapath that `fftref --model=fixed`
 * models: a radix-2 decimation-in-time FFT of 16-bit registers, Q15
 * twiddles in the upper 16 bits of 24-bit words, a right shift of one bit
 * after every stage rounded half up, saturation, the output in natural
 * order.
 *
 *   cc -std=c99 -O2 -o fft_q15 fft_q15.c
 *   ./fft_q15            reads input.dat, twid_real.dat and twid_imag.dat
 *                        (as sampgen and coefgen write them), writes
 *                        out_real.dat and out_imag.dat (hex, CR LF)
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#define MAX_POINTS (1L << 20)

/* The words of a file of hexadecimal lines, each sign-extended from bits
 * bits; the count, or -1 on an error. */
static long read_words(const char *name, int bits, int32_t *words, long max)
{
    FILE *f = fopen(name, "rb");
    char line[64];
    long n = 0;
    if (f == NULL) {
        perror(name);
        return -1;
    }
    while (fgets(line, sizeof line, f) != NULL) {
        char *end;
        unsigned long v = strtoul(line, &end, 16);
        if (end == line)
            continue; /* a blank line */
        if (n == max) {
            fprintf(stderr, "%s: more than %ld words\n", name, max);
            fclose(f);
            return -1;
        }
        v &= (1UL << bits) - 1;
        if (v & (1UL << (bits - 1)))
            words[n++] = (int32_t)((long)v - (1L << bits));
        else
            words[n++] = (int32_t)v;
    }
    fclose(f);
    return n;
}

static int write_words(const char *name, const int32_t *words, long n)
{
    FILE *f = fopen(name, "wb");
    long i;
    if (f == NULL) {
        perror(name);
        return -1;
    }
    for (i = 0; i < n; ++i)
        fprintf(f, "%04X\r\n", (unsigned)(words[i] & 0xFFFF));
    if (fclose(f) != 0) {
        perror(name);
        return -1;
    }
    return 0;
}

/* v shifted right by k bits (k >= 1), half up: add half, then drop. */
static int64_t round_shift(int64_t v, int k)
{
    return (v + ((int64_t)1 << (k - 1))) >> k;
}

static int32_t saturate(int64_t v)
{
    return v > 32767 ? 32767 : v < -32768 ? -32768 : (int32_t)v;
}

int main(void)
{
    static int32_t xr[MAX_POINTS], xi[MAX_POINTS], c[MAX_POINTS / 2], d[MAX_POINTS / 2];
    long n = read_words("input.dat", 16, xr, MAX_POINTS);
    long i, j, h, g, half;
    if (n < 2 || (n & (n - 1)) != 0) {
        fprintf(stderr, "input.dat: %ld words; a power of two from 2 is needed\n", n);
        return 1;
    }
    half = n / 2;
    if (read_words("twid_real.dat", 24, c, half) != half ||
        read_words("twid_imag.dat", 24, d, half) != half) {
        fprintf(stderr, "the twiddle tables need %ld words each\n", half);
        return 1;
    }
    for (i = 0; i < half; ++i) { /* the Q15 value: the upper 16 bits of the word */
        c[i] >>= 8;
        d[i] >>= 8;
    }
    for (i = 0; i < n; ++i)
        xi[i] = 0;

    /* Bit-reversed order. */
    for (i = 1, j = 0; i < n; ++i) {
        long bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j |= bit;
        if (i < j) {
            int32_t t = xr[i];
            xr[i] = xr[j];
            xr[j] = t;
        }
    }

    for (h = 1; h < n; h *= 2) {
        long m = 2 * h, stride = n / m;
        for (g = 0; g < n; g += m) {
            for (j = 0; j < h; ++j) {
                int64_t wc = c[j * stride], wd = d[j * stride];
                long a = g + j, b = g + j + h;
                int64_t tr = round_shift(xr[b] * wc - xi[b] * wd, 15);
                int64_t ti = round_shift(xr[b] * wd + xi[b] * wc, 15);
                int64_t ar = xr[a], ai = xi[a];
                xr[a] = saturate(round_shift(ar + tr, 1));
                xi[a] = saturate(round_shift(ai + ti, 1));
                xr[b] = saturate(round_shift(ar - tr, 1));
                xi[b] = saturate(round_shift(ai - ti, 1));
            }
        }
    }
    return write_words("out_real.dat", xr, n) != 0 || write_words("out_imag.dat", xi, n) != 0;
}

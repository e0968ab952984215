/*
 * fixed_peer.c: the yardstick of `fftref --model=fixed` in tools/bench, a
 * plain C99 program of the same datapath as a C user writes it: the
 * textbook radix-2 decimation-in-time FFT of 16-bit registers in int32
 * arithmetic, Q15 twiddles in the upper 16 bits of 24-bit words, a shift of
 * one bit after every stage rounded half up, saturation; the files read
 * whole and parsed by hand, the lines written from a table of digits.
 *
 *   cc -std=c99 -O2 -o fixed_peer fixed_peer.c
 *   ./fixed_peer      reads input.dat, twid_real.dat and twid_imag.dat (hex,
 *                     as sampgen --exact and coefgen --exact write them),
 *                     writes ref_real.dat and ref_imag.dat (hex, CR LF)
 *
 * Its words are fftref's (tools/bench compares them).  The coefgen twiddles
 * are at most 32767 in magnitude: every product's sum fits in int32.
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

/* The words of a file of hexadecimal lines, each sign-extended from bits
 * bits; their count, or -1. */
static long read_words(const char *name, int bits, int32_t **words)
{
    FILE *f = fopen(name, "rb");
    long size, n = 0;
    char *text, *p, *end;
    if (f == NULL || fseek(f, 0, SEEK_END) != 0 || (size = ftell(f)) < 0 ||
        fseek(f, 0, SEEK_SET) != 0) {
        perror(name);
        return -1;
    }
    text = malloc((size_t)size + 1);
    *words = malloc(((size_t)size / 2 + 1) * sizeof **words);
    if (text == NULL || *words == NULL || fread(text, 1, (size_t)size, f) != (size_t)size) {
        perror(name);
        return -1;
    }
    fclose(f);
    for (p = text, end = text + size; p < end;) {
        uint32_t v = 0;
        int digits = 0;
        for (; p < end && *p != '\r' && *p != '\n'; ++p, ++digits) {
            const int c = *p;
            v = v << 4 | (uint32_t)(c <= '9' ? c - '0' : (c | 32) - 'a' + 10);
        }
        while (p < end && (*p == '\r' || *p == '\n'))
            ++p;
        if (digits > 0) {
            v &= (UINT32_C(1) << bits) - 1;
            (*words)[n++] = (v >> (bits - 1)) ? (int32_t)v - (INT32_C(1) << bits) : (int32_t)v;
        }
    }
    free(text);
    return n;
}

static int write_words(const char *name, const int32_t *w, long n)
{
    static const char hex[] = "0123456789ABCDEF";
    FILE *f = fopen(name, "wb");
    char *text = malloc((size_t)n * 6 + 1), *p = text;
    long i;
    if (f == NULL || text == NULL) {
        perror(name);
        return -1;
    }
    for (i = 0; i < n; ++i) {
        const unsigned u = (unsigned)w[i] & 0xFFFFu;
        p[0] = hex[u >> 12];
        p[1] = hex[u >> 8 & 15];
        p[2] = hex[u >> 4 & 15];
        p[3] = hex[u & 15];
        p[4] = '\r';
        p[5] = '\n';
        p += 6;
    }
    if (fwrite(text, 1, (size_t)(p - text), f) != (size_t)(p - text) || fclose(f) != 0) {
        perror(name);
        return -1;
    }
    free(text);
    return 0;
}

static int32_t saturate(int32_t v) { return v > 32767 ? 32767 : v < -32768 ? -32768 : v; }

int main(void)
{
    int32_t *xr, *xi, *c, *d;
    const long n = read_words("input.dat", 16, &xr);
    long half, i, j, h, g;
    if (n < 2 || (n & (n - 1)) != 0) {
        fprintf(stderr, "input.dat: %ld words; a power of two from 2 is needed\n", n);
        return 1;
    }
    half = n / 2;
    if (read_words("twid_real.dat", 24, &c) != half || read_words("twid_imag.dat", 24, &d) != half) {
        fprintf(stderr, "the twiddle tables need %ld words each\n", half);
        return 1;
    }
    for (i = 0; i < half; ++i) { /* the Q15 value: the upper 16 bits of the word */
        c[i] >>= 8;
        d[i] >>= 8;
    }
    xi = calloc((size_t)n, sizeof *xi);
    if (xi == NULL)
        return 1;
    for (i = 1, j = 0; i < n; ++i) { /* bit-reversed order */
        long bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j |= bit;
        if (i < j) {
            const int32_t t = xr[i];
            xr[i] = xr[j];
            xr[j] = t;
        }
    }
    for (h = 1; h < n; h *= 2) {
        const long m = 2 * h, stride = n / m;
        for (g = 0; g < n; g += m) {
            for (j = 0; j < h; ++j) {
                const int32_t wc = c[j * stride], wd = d[j * stride];
                const long a = g + j, b = g + j + h;
                const int32_t tr = (xr[b] * wc - xi[b] * wd + (1 << 14)) >> 15;
                const int32_t ti = (xr[b] * wd + xi[b] * wc + (1 << 14)) >> 15;
                const int32_t ar = xr[a], ai = xi[a];
                xr[a] = saturate((ar + tr + 1) >> 1);
                xi[a] = saturate((ai + ti + 1) >> 1);
                xr[b] = saturate((ar - tr + 1) >> 1);
                xi[b] = saturate((ai - ti + 1) >> 1);
            }
        }
    }
    return write_words("ref_real.dat", xr, n) != 0 || write_words("ref_imag.dat", xi, n) != 0;
}

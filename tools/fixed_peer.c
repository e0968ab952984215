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

#include "peer_words.h"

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

/*
 * c_division.c: a radix-2 FFT written with C's division, which truncates
 * toward zero: each product (b w) / 32768, each output (a +- t) / 2, the
 * result saturated.  The inverse conjugates the twiddles.
 *
 * fftref: --model=fixed --twiddles=computed --round=zero
 * sizes: 16 64 256
 */
#include "construct.h"

const int out_bits = 16;

int fft(long n, int inverse, int32_t *re, int32_t *im)
{
    long h, g, j;
    if (n < 2 || (n & (n - 1)) != 0)
        return -1;
    bit_reverse(n, re, im);
    for (h = 1; h < n; h *= 2) {
        for (j = 0; j < h; ++j) {
            int64_t c, d, div = 32768;
            q15_twiddle(j, 2 * h, &c, &d);
            if (inverse)
                d = -d;
            for (g = 0; g < n; g += 2 * h) {
                long a = g + j, b = a + h;
                int64_t tr = (re[b] * c - im[b] * d) / div, ti = (im[b] * c + re[b] * d) / div;
                int64_t ar = re[a], ai = im[a];
                re[a] = sat((ar + tr) / 2, 16);
                im[a] = sat((ai + ti) / 2, 16);
                re[b] = sat((ar - tr) / 2, 16);
                im[b] = sat((ai - ti) / 2, 16);
            }
        }
    }
    return 0;
}

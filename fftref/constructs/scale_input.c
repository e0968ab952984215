/*
 * scale_input.c: a radix-2 FFT that halves a stage only where it must, as
 * DSP libraries' conditional scaling does: before each stage it looks at
 * every part of every value, and where some magnitude exceeds 16383 the
 * stage's sums are shifted right by one bit (half up), else not at all.
 * It returns the count of halvings, the block exponent: the output is
 * DFT(x) / 2^exponent.  Q15 products rounded half up, saturation; the
 * inverse conjugates the twiddles.
 *
 * fftref: --model=fixed --twiddles=computed --scaling=input:16383
 * sizes: 16 64 256
 */
#include <stdlib.h>

#include "construct.h"

const int out_bits = 16;

int fft(long n, int inverse, int32_t *re, int32_t *im)
{
    long h, g, j, i;
    int exponent = 0;
    if (n < 2 || (n & (n - 1)) != 0)
        return -1;
    bit_reverse(n, re, im);
    for (h = 1; h < n; h *= 2) {
        int k = 0;
        for (i = 0; i < n; ++i)
            if (abs(re[i]) > 16383 || abs(im[i]) > 16383)
                k = 1;
        exponent += k;
        for (j = 0; j < h; ++j) {
            int64_t c, d, half = k ? 1 : 0;
            q15_twiddle(j, 2 * h, &c, &d);
            if (inverse)
                d = -d;
            for (g = 0; g < n; g += 2 * h) {
                long a = g + j, b = a + h;
                int64_t tr = (re[b] * c - im[b] * d + 0x4000) >> 15;
                int64_t ti = (im[b] * c + re[b] * d + 0x4000) >> 15;
                int64_t ar = re[a], ai = im[a];
                re[a] = sat((ar + tr + half) >> k, 16);
                im[a] = sat((ai + ti + half) >> k, 16);
                re[b] = sat((ar - tr + half) >> k, 16);
                im[b] = sat((ai - ti + half) >> k, 16);
            }
        }
    }
    return exponent;
}

/*
 * inverse_table.c: the textbook radix-2 FFT (a shift of one bit a stage
 * and the Q15 products rounded half up, saturation) with twiddles floored
 * from 32768 cos and 32768 sin (32768 itself kept as 32767), whose inverse
 * computes a table of its own: floor(32768 sin) of the inverse's angle,
 * not the forward's floor(-32768 sin) negated.
 *
 * fftref: --model=fixed --twiddles=computed --twiddle-scale=full --twiddle-round=floor --inverse-by=table
 * sizes: 16 64 256
 */
#include <math.h>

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
            double cs, sn;
            int64_t c, d;
            cos_sin(inverse ? -j : j, 2 * h, &cs, &sn);
            c = sat((int64_t)floor(32768.0 * cs), 16);
            d = sat((int64_t)floor(-32768.0 * sn), 16);
            for (g = 0; g < n; g += 2 * h) {
                long a = g + j, b = a + h;
                int64_t tr = (re[b] * c - im[b] * d + 0x4000) >> 15;
                int64_t ti = (im[b] * c + re[b] * d + 0x4000) >> 15;
                int64_t ar = re[a], ai = im[a];
                re[a] = sat((ar + tr + 1) >> 1, 16);
                im[a] = sat((ai + ti + 1) >> 1, 16);
                re[b] = sat((ar - tr + 1) >> 1, 16);
                im[b] = sat((ai - ti + 1) >> 1, 16);
            }
        }
    }
    return 0;
}

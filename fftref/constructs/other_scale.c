/*
 * other_scale.c: a radix-2 FFT whose butterfly is one fused sum,
 * a (2^15 - 1) +- b w, the untwiddled operand multiplied by the largest
 * Q15 value rather than shifted by 15, then one shift of 16 bits rounded
 * half up and saturated.  The inverse conjugates the twiddles.
 *
 * fftref: --model=fixed --twiddles=computed --products=fused --other-scale=32767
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
            int64_t c, d;
            q15_twiddle(j, 2 * h, &c, &d);
            if (inverse)
                d = -d;
            for (g = 0; g < n; g += 2 * h) {
                long a = g + j, b = a + h;
                int64_t tr = re[b] * c - im[b] * d, ti = im[b] * c + re[b] * d;
                int64_t ar = re[a] * (int64_t)32767, ai = im[a] * (int64_t)32767;
                re[a] = sat((ar + tr + 0x8000) >> 16, 16);
                im[a] = sat((ai + ti + 0x8000) >> 16, 16);
                re[b] = sat((ar - tr + 0x8000) >> 16, 16);
                im[b] = sat((ai - ti + 0x8000) >> 16, 16);
            }
        }
    }
    return 0;
}

/*
 * add_bias.c: a radix-2 FFT on a multiply-accumulate unit whose rounding
 * adds a constant short of a half: each output (a 2^15 +- b w + 0x7FFF)
 * >> 16, the untwiddled operand and the exact product summed in one
 * accumulator and shifted once, ties going down; Q15 twiddles, the result
 * saturated.  The inverse conjugates the twiddles.
 *
 * fftref: --model=fixed --twiddles=computed --products=fused --round=add:0x7FFF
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
                int64_t ar = (int64_t)re[a] << 15, ai = (int64_t)im[a] << 15;
                re[a] = sat((ar + tr + 0x7FFF) >> 16, 16);
                im[a] = sat((ai + ti + 0x7FFF) >> 16, 16);
                re[b] = sat((ar - tr + 0x7FFF) >> 16, 16);
                im[b] = sat((ai - ti + 0x7FFF) >> 16, 16);
            }
        }
    }
    return 0;
}

/*
 * halve_split.c: a radix-2 FFT whose stages halve across the butterfly,
 * floor(a/2) +- mul(floor(w/2), b): the twiddle's parts and the untwiddled
 * operand each floored by one bit before the multiply and the sum, the
 * product a Q15 multiply rounded half up, the sums saturated and not
 * shifted again.  The inverse changes the sine's sign in the products.
 *
 * fftref: --model=fixed --twiddles=computed --other-shift=1:floor --twiddle-shift=1:floor --output-shift=0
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
            int64_t c, d, sign = inverse ? -1 : 1;
            q15_twiddle(j, 2 * h, &c, &d);
            c >>= 1; /* floor(w / 2) */
            d >>= 1;
            for (g = 0; g < n; g += 2 * h) {
                long a = g + j, b = a + h;
                int64_t tr = (re[b] * c - sign * im[b] * d + 0x4000) >> 15;
                int64_t ti = (im[b] * c + sign * re[b] * d + 0x4000) >> 15;
                int64_t ar = re[a] >> 1, ai = im[a] >> 1; /* floor(a / 2) */
                re[a] = sat(ar + tr, 16);
                im[a] = sat(ai + ti, 16);
                re[b] = sat(ar - tr, 16);
                im[b] = sat(ai - ti, 16);
            }
        }
    }
    return 0;
}

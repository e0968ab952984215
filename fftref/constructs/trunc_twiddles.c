/*
 * trunc_twiddles.c: the textbook radix-2 FFT (a shift of one bit a stage
 * and the Q15 products rounded half up, saturation) whose twiddles are
 * computed by C's conversion, which truncates: (int)(32767 cos) and
 * (int)(-32767 sin).  The inverse changes the sine's sign in the products.
 *
 * fftref: --model=fixed --twiddles=computed --twiddle-round=zero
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
            double cs, sn;
            int64_t c, d;
            cos_sin(j, 2 * h, &cs, &sn);
            c = (int)(32767.0 * cs);
            d = (int)(-32767.0 * sn);
            if (inverse)
                d = -d;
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

/*
 * prescale.c: the textbook radix-2 FFT (a shift of one bit a stage and the
 * Q15 products rounded half up, saturation) behind an input stage that
 * scales every word by x 32767 >> 16.  The inverse conjugates the twiddles.
 *
 * fftref: --model=fixed --twiddles=computed --prescale=32767,16,floor
 * sizes: 16 64 256
 */
#include "construct.h"

const int out_bits = 16;

int fft(long n, int inverse, int32_t *re, int32_t *im)
{
    long h, g, j, i;
    if (n < 2 || (n & (n - 1)) != 0)
        return -1;
    for (i = 0; i < n; ++i) {
        re[i] = (int32_t)((re[i] * (int64_t)32767) >> 16);
        im[i] = (int32_t)((im[i] * (int64_t)32767) >> 16);
    }
    bit_reverse(n, re, im);
    for (h = 1; h < n; h *= 2) {
        for (j = 0; j < h; ++j) {
            int64_t c, d;
            q15_twiddle(j, 2 * h, &c, &d);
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

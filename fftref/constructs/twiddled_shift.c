/*
 * twiddled_shift.c: a radix-2 decimation-in-frequency FFT that halves the
 * difference before the multiplier: a' = (a + b) >> 1 and b' = ((a - b)
 * >> 1) w, the product divided with C's / by 32768 (toward zero) and
 * saturated; the memory in bit-reversed order at the end, the output
 * natural.  The inverse conjugates the twiddles.
 *
 * fftref: --model=fixed --twiddles=computed --decimation=frequency --round=floor --output-shift=1/0 --twiddled-shift=1 --product-shift=15:zero
 * sizes: 16 64 256
 */
#include "construct.h"

const int out_bits = 16;

int fft(long n, int inverse, int32_t *re, int32_t *im)
{
    long m, g, j;
    if (n < 2 || (n & (n - 1)) != 0)
        return -1;
    for (m = n; m >= 2; m /= 2) {
        long h = m / 2;
        for (j = 0; j < h; ++j) {
            int64_t c, d;
            q15_twiddle(j, m, &c, &d);
            if (inverse)
                d = -d;
            for (g = 0; g < n; g += m) {
                long a = g + j, b = a + h;
                int64_t dr = (re[a] - (int64_t)re[b]) >> 1, di = (im[a] - (int64_t)im[b]) >> 1;
                re[a] = (int32_t)((re[a] + (int64_t)re[b]) >> 1);
                im[a] = (int32_t)((im[a] + (int64_t)im[b]) >> 1);
                re[b] = sat((dr * c - di * d) / 32768, 16);
                im[b] = sat((di * c + dr * d) / 32768, 16);
            }
        }
    }
    bit_reverse(n, re, im);
    return 0;
}

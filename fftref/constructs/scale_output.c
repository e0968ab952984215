/*
 * scale_output.c: a radix-2 FFT that computes each stage's sums in full
 * and halves them all (half up) only where some part would not fit 16
 * bits (a magnitude above 32767), else keeps them as they are; it
 * returns the count of halvings, the block exponent.  Q15 products
 * rounded half up, saturation; the inverse conjugates the twiddles.
 *
 * fftref: --model=fixed --twiddles=computed --scaling=output:32767
 * sizes: 16 64 256
 */
#include <stdlib.h>

#include "construct.h"

const int out_bits = 16;

int fft(long n, int inverse, int32_t *re, int32_t *im)
{
    int64_t *sr = malloc((size_t)n * sizeof *sr), *si = malloc((size_t)n * sizeof *si);
    long h, g, j, i;
    int exponent = 0;
    if (n < 2 || (n & (n - 1)) != 0 || sr == NULL || si == NULL) {
        free(sr);
        free(si);
        return -1;
    }
    bit_reverse(n, re, im);
    for (h = 1; h < n; h *= 2) {
        int k = 0;
        for (j = 0; j < h; ++j) {
            int64_t c, d;
            q15_twiddle(j, 2 * h, &c, &d);
            if (inverse)
                d = -d;
            for (g = 0; g < n; g += 2 * h) {
                long a = g + j, b = a + h;
                int64_t tr = (re[b] * c - im[b] * d + 0x4000) >> 15;
                int64_t ti = (im[b] * c + re[b] * d + 0x4000) >> 15;
                sr[a] = re[a] + tr;
                si[a] = im[a] + ti;
                sr[b] = re[a] - tr;
                si[b] = im[a] - ti;
            }
        }
        for (i = 0; i < n; ++i)
            if (llabs(sr[i]) > 32767 || llabs(si[i]) > 32767)
                k = 1;
        for (i = 0; i < n; ++i) {
            re[i] = sat((sr[i] + k) >> k, 16);
            im[i] = sat((si[i] + k) >> k, 16);
        }
        exponent += k;
    }
    free(sr);
    free(si);
    return exponent;
}

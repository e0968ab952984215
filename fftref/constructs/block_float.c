/*
 * block_float.c: a block-floating-point radix-2 FFT, as vendor cores make
 * them: each stage's sums computed in full, then all shifted right by the
 * fewest bits k (0 or more) that bring the largest of them into 16 bits,
 * dropping the bits (floor); the k add up to the block exponent it
 * returns.  Q15 products rounded half up; the inverse conjugates the
 * twiddles.
 *
 * fftref: --model=fixed --twiddles=computed --scaling=block --round=floor --round-products=half-up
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
        int64_t top = 0; /* the largest v, or -v - 1, of the stage */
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
        for (i = 0; i < n; ++i) {
            int64_t r = sr[i] < 0 ? -sr[i] - 1 : sr[i], s = si[i] < 0 ? -si[i] - 1 : si[i];
            top = r > top ? r : top;
            top = s > top ? s : top;
        }
        while ((top >> k) > 32767)
            ++k;
        for (i = 0; i < n; ++i) {
            re[i] = (int32_t)(sr[i] >> k);
            im[i] = (int32_t)(si[i] >> k);
        }
        exponent += k;
    }
    free(sr);
    free(si);
    return exponent;
}

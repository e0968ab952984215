/*
 * inverse_swap.c: a radix-2 FFT that truncates (every shift floors;
 * saturation) and makes its inverse from the forward transform by
 * exchanging the real and imaginary parts of the input and of the output.
 *
 * fftref: --model=fixed --twiddles=computed --round=floor --inverse-by=swap
 * sizes: 16 64 256
 */
#include "construct.h"

const int out_bits = 16;

static void swap(long n, int32_t *re, int32_t *im)
{
    long i;
    for (i = 0; i < n; ++i) {
        int32_t t = re[i];
        re[i] = im[i];
        im[i] = t;
    }
}

int fft(long n, int inverse, int32_t *re, int32_t *im)
{
    long h, g, j;
    if (n < 2 || (n & (n - 1)) != 0)
        return -1;
    if (inverse)
        swap(n, re, im);
    bit_reverse(n, re, im);
    for (h = 1; h < n; h *= 2) {
        for (j = 0; j < h; ++j) {
            int64_t c, d;
            q15_twiddle(j, 2 * h, &c, &d);
            for (g = 0; g < n; g += 2 * h) {
                long a = g + j, b = a + h;
                int64_t tr = (re[b] * c - im[b] * d) >> 15, ti = (im[b] * c + re[b] * d) >> 15;
                int64_t ar = re[a], ai = im[a];
                re[a] = sat((ar + tr) >> 1, 16);
                im[a] = sat((ai + ti) >> 1, 16);
                re[b] = sat((ar - tr) >> 1, 16);
                im[b] = sat((ai - ti) >> 1, 16);
            }
        }
    }
    if (inverse)
        swap(n, re, im);
    return 0;
}

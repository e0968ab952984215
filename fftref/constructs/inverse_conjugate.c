/*
 * inverse_conjugate.c: a radix-2 FFT that truncates (every shift floors:
 * the Q15 products and the stages' halvings; saturation) and makes its
 * inverse from the forward transform, conj(FFT(conj(x))): the input's and
 * then the output's imaginary parts negated, -(-32768) saturating to
 * 32767.  Under floor rounding its words are not those of conjugated
 * twiddles.
 *
 * fftref: --model=fixed --twiddles=computed --round=floor --inverse-by=conjugate
 * sizes: 16 64 256
 */
#include "construct.h"

const int out_bits = 16;

static void forward(long n, int32_t *re, int32_t *im)
{
    long h, g, j;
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
}

int fft(long n, int inverse, int32_t *re, int32_t *im)
{
    long i;
    if (n < 2 || (n & (n - 1)) != 0)
        return -1;
    if (inverse)
        for (i = 0; i < n; ++i)
            im[i] = sat(-(int64_t)im[i], 16);
    forward(n, re, im);
    if (inverse)
        for (i = 0; i < n; ++i)
            im[i] = sat(-(int64_t)im[i], 16);
    return 0;
}

/*
 * roundings.c: a radix-2 FFT whose every right shift (a product's 15 bits,
 * an output's one bit) rounds by one rule, chosen when it is built: up
 * (ceiling), away from zero, to nearest with the halves down, away from
 * zero, toward zero or to even.  Q15 twiddles, saturation; the inverse
 * conjugates the twiddles.
 *
 * fftref: --model=fixed --twiddles=computed --round=@VARIANT@
 * variants: ceiling away half-down half-away half-zero even
 * sizes: 16 64 256
 */
#include "construct.h"

const int out_bits = 16;

/* x / 2^k rounded by the rule built in. */
static int64_t shift(int64_t x, int k)
{
    int64_t half = (int64_t)1 << (k - 1);
#if defined(CEILING)
    return (x + 2 * half - 1) >> k;
#elif defined(AWAY)
    return x >= 0 ? (x + 2 * half - 1) >> k : -((-x + 2 * half - 1) >> k);
#elif defined(HALF_DOWN)
    return (x + half - 1) >> k;
#elif defined(HALF_AWAY)
    return x >= 0 ? (x + half) >> k : -((-x + half) >> k);
#elif defined(HALF_ZERO)
    return x >= 0 ? (x + half - 1) >> k : -((-x + half - 1) >> k);
#elif defined(EVEN)
    return (x + half - 1 + ((x >> k) & 1)) >> k;
#else
#error "build with one of -DCEILING -DAWAY -DHALF_DOWN -DHALF_AWAY -DHALF_ZERO -DEVEN"
#endif
}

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
                int64_t tr = shift(re[b] * c - im[b] * d, 15);
                int64_t ti = shift(im[b] * c + re[b] * d, 15);
                int64_t ar = re[a], ai = im[a];
                re[a] = sat(shift(ar + tr, 1), 16);
                im[a] = sat(shift(ai + ti, 1), 16);
                re[b] = sat(shift(ar - tr, 1), 16);
                im[b] = sat(shift(ai - ti, 1), 16);
            }
        }
    }
    return 0;
}

/*
 * radix8_first.c: a decimation-in-time FFT of odd log2 n whose first stage
 * is of radix 8 and the others of radix 4 (32, 128, 512 points), the input
 * in the matching digit-reversed order.  Inputs 1 ... r - 1 of a
 * butterfly are multiplied by their Q15 twiddles W_m^qj, 1 too (each
 * part's sum rounded half up).  The radix-8 butterfly splits its inputs
 * into sums a_k = x_k + x_k+4 and differences, turns difference k by W_8^k
 * (1 and -j exactly, W_8 and W_8^3 by their Q15 values, 23170 (1 - j) and
 * -23170 (1 + j), rounded as the twiddles), then runs a radix-4 butterfly
 * on each four;
 * its outputs are shifted right by 3 bits, a radix-4 butterfly's by 2,
 * half up, and saturated.  The inverse conjugates the twiddles and
 * exchanges -j and +j.
 *
 * fftref: --model=fixed --twiddles=computed --radices=8,4* --output-shift=3,2*
 * sizes: 32 128 512
 */
#include "construct.h"

const int out_bits = 16;

/* x times W_m^e in Q15; with exact, 1 and -j are applied exactly. */
static void turn(int64_t *xr, int64_t *xi, long e, long m, int inverse, int exact)
{
    int64_t c, d, r;
    if (exact && e == 0)
        return;
    if (exact && 4 * e == m) {
        r = inverse ? -*xi : *xi;
        *xi = inverse ? *xr : -*xr;
        *xr = r;
        return;
    }
    q15_twiddle(e, m, &c, &d);
    if (inverse)
        d = -d;
    r = (*xr * c - *xi * d + 0x4000) >> 15;
    *xi = (*xi * c + *xr * d + 0x4000) >> 15;
    *xr = r;
}

static void times(int64_t *xr, int64_t *xi, long e, long m, int inverse)
{
    turn(xr, xi, e, m, inverse, 0);
}

/* Radix 4, or radix 8: the sums a_k and the differences b_k turned by
 * W_8^k, then a radix-4 butterfly of each, the even outputs and the odd. */
static void butterfly(int r, int inverse, const int64_t *xr, const int64_t *xi, int64_t *yr,
                      int64_t *yi)
{
    int64_t ar[4], ai[4], br[4], bi[4];
    int k;
    if (r == 4) {
        radix4(xr, xi, inverse, yr, yi, 1);
        return;
    }
    for (k = 0; k < 4; ++k) {
        ar[k] = xr[k] + xr[k + 4];
        ai[k] = xi[k] + xi[k + 4];
        br[k] = xr[k] - xr[k + 4];
        bi[k] = xi[k] - xi[k + 4];
        turn(&br[k], &bi[k], k, 8, inverse, 1);
    }
    radix4(ar, ai, inverse, yr, yi, 2);
    radix4(br, bi, inverse, yr + 1, yi + 1, 2);
}

int fft(long n, int inverse, int32_t *re, int32_t *im)
{
    int rad[32], shift[32], s = 0;
    long k;
    for (k = n; k > 1 && s < 32; k /= rad[s++]) {
        rad[s] = s == 0 ? 8 : 4;
        shift[s] = s == 0 ? 3 : 2;
    }
    if (s < 2)
        return -1;
    return mixed_in_time(n, rad, s, shift, inverse, times, butterfly, re, im);
}

/*
 * radix2_second.c: a mixed radix-4 and radix-2 decimation-in-time FFT of
 * odd log2 n whose radix-2 stage comes second: radices 4, 2, 4, 4, ... in
 * the order they run, the input in the matching digit-reversed order.  A
 * radix-4 butterfly multiplies inputs 1 to 3 by W_m^j, W_m^2j, W_m^3j
 * (Q15, each part's sum rounded half up), forms x0 +- x2 and x1 +- x3, then
 * the four outputs, and shifts each right by two bits (half up); the
 * radix-2 one shifts by one; saturation.  The inverse conjugates the
 * twiddles and exchanges -j and +j.
 *
 * fftref: --model=fixed --twiddles=computed --radices=4,2,4* --output-shift=2,1,2*
 * sizes: 32 128 512
 */
#include "construct.h"

const int out_bits = 16;

/* x W_m^e, each part rounded half up from Q15. */
static void times(int64_t *xr, int64_t *xi, long e, long m, int inverse)
{
    int64_t c, d, r;
    q15_twiddle(e, m, &c, &d);
    if (inverse)
        d = -d;
    r = (*xr * c - *xi * d + 0x4000) >> 15;
    *xi = (*xi * c + *xr * d + 0x4000) >> 15;
    *xr = r;
}

static void butterfly(int r, int inverse, const int64_t *xr, const int64_t *xi, int64_t *yr,
                      int64_t *yi)
{
    if (r == 2) {
        yr[0] = xr[0] + xr[1];
        yi[0] = xi[0] + xi[1];
        yr[1] = xr[0] - xr[1];
        yi[1] = xi[0] - xi[1];
    } else {
        radix4(xr, xi, inverse, yr, yi, 1);
    }
}

int fft(long n, int inverse, int32_t *re, int32_t *im)
{
    int rad[32], shift[32], s = 0;
    long k;
    for (k = n; k > 1 && s < 32; k /= rad[s++])
        rad[s] = s == 1 ? 2 : 4;
    for (k = 0; k < s; ++k)
        shift[k] = rad[k] == 2 ? 1 : 2;
    if (s < 3)
        return -1;
    return mixed_in_time(n, rad, s, shift, inverse, times, butterfly, re, im);
}

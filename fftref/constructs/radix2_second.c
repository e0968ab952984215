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

/* Where input k of an n-point transform of radices rad[0 .. s-1] (in the
 * order they run) sits before the first stage. */
static long position(long k, const int *rad, int s, long n)
{
    long r, m;
    if (s == 0)
        return 0;
    r = rad[s - 1];
    m = n / r;
    return (k % r) * m + position(k / r, rad, s - 1, m);
}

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

int fft(long n, int inverse, int32_t *re, int32_t *im)
{
    static int32_t tr[1 << 16], ti[1 << 16];
    int rad[32], s = 0, i;
    long m = 1, k;
    for (k = n; k > 1; ++s) {
        rad[s] = s == 1 ? 2 : 4;
        if (k % rad[s] != 0)
            return -1;
        k /= rad[s];
    }
    if (n < 32 || s < 2 || n > (1 << 16))
        return -1;
    for (k = 0; k < n; ++k) {
        tr[position(k, rad, s, n)] = re[k];
        ti[position(k, rad, s, n)] = im[k];
    }
    for (i = 0; i < s; ++i) {
        long h = m, g, j;
        m *= rad[i];
        for (g = 0; g < n; g += m) {
            for (j = 0; j < h; ++j) {
                int64_t xr[4], xi[4];
                int q;
                for (q = 0; q < rad[i]; ++q) {
                    xr[q] = tr[g + j + q * h];
                    xi[q] = ti[g + j + q * h];
                    if (q > 0)
                        times(&xr[q], &xi[q], q * j, m, inverse);
                }
                if (rad[i] == 2) {
                    tr[g + j] = sat((xr[0] + xr[1] + 1) >> 1, 16);
                    ti[g + j] = sat((xi[0] + xi[1] + 1) >> 1, 16);
                    tr[g + j + h] = sat((xr[0] - xr[1] + 1) >> 1, 16);
                    ti[g + j + h] = sat((xi[0] - xi[1] + 1) >> 1, 16);
                } else {
                    int64_t u0r = xr[0] + xr[2], u0i = xi[0] + xi[2];
                    int64_t u1r = xr[0] - xr[2], u1i = xi[0] - xi[2];
                    int64_t v0r = xr[1] + xr[3], v0i = xi[1] + xi[3];
                    int64_t v1r = xr[1] - xr[3], v1i = xi[1] - xi[3];
                    int64_t jr = inverse ? -v1i : v1i, ji = inverse ? v1r : -v1r; /* -j v1 */
                    tr[g + j] = sat((u0r + v0r + 2) >> 2, 16);
                    ti[g + j] = sat((u0i + v0i + 2) >> 2, 16);
                    tr[g + j + h] = sat((u1r + jr + 2) >> 2, 16);
                    ti[g + j + h] = sat((u1i + ji + 2) >> 2, 16);
                    tr[g + j + 2 * h] = sat((u0r - v0r + 2) >> 2, 16);
                    ti[g + j + 2 * h] = sat((u0i - v0i + 2) >> 2, 16);
                    tr[g + j + 3 * h] = sat((u1r - jr + 2) >> 2, 16);
                    ti[g + j + 3 * h] = sat((u1i - ji + 2) >> 2, 16);
                }
            }
        }
    }
    for (k = 0; k < n; ++k) {
        re[k] = tr[k];
        im[k] = ti[k];
    }
    return 0;
}

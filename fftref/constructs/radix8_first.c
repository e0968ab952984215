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

static long position(long k, const int *rad, int s, long n)
{
    long r, m;
    if (s == 0)
        return 0;
    r = rad[s - 1];
    m = n / r;
    return (k % r) * m + position(k / r, rad, s - 1, m);
}

/* x times W_m^e in Q15; with exact, 1 and -j are applied exactly. */
static void times(int64_t *xr, int64_t *xi, long e, long m, int inverse, int exact)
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

/* The radix-4 butterfly of x0 ... x3 into y[0], y[step], y[2 step], y[3 step]. */
static void four(const int64_t *xr, const int64_t *xi, int inverse, int64_t *yr, int64_t *yi,
                 int step)
{
    int64_t u0r = xr[0] + xr[2], u0i = xi[0] + xi[2], u1r = xr[0] - xr[2], u1i = xi[0] - xi[2];
    int64_t v0r = xr[1] + xr[3], v0i = xi[1] + xi[3], v1r = xr[1] - xr[3], v1i = xi[1] - xi[3];
    int64_t jr = inverse ? -v1i : v1i, ji = inverse ? v1r : -v1r; /* -j v1 */
    yr[0] = u0r + v0r;
    yi[0] = u0i + v0i;
    yr[step] = u1r + jr;
    yi[step] = u1i + ji;
    yr[2 * step] = u0r - v0r;
    yi[2 * step] = u0i - v0i;
    yr[3 * step] = u1r - jr;
    yi[3 * step] = u1i - ji;
}

int fft(long n, int inverse, int32_t *re, int32_t *im)
{
    static int32_t tr[1 << 16], ti[1 << 16];
    int rad[32], s = 0, i, k8;
    long m = 1, k;
    for (k = n; k > 1; ++s) {
        rad[s] = s == 0 ? 8 : 4;
        if (s == 31 || k % rad[s] != 0)
            return -1;
        k /= rad[s];
    }
    if (n < 32 || n > (1 << 16))
        return -1;
    for (k = 0; k < n; ++k) {
        tr[position(k, rad, s, n)] = re[k];
        ti[position(k, rad, s, n)] = im[k];
    }
    for (i = 0; i < s; ++i) {
        long h = m, g, j;
        int q, r = rad[i], shift = r == 8 ? 3 : 2;
        m *= r;
        for (g = 0; g < n; g += m) {
            for (j = 0; j < h; ++j) {
                int64_t xr[8], xi[8], yr[8], yi[8];
                for (q = 0; q < r; ++q) {
                    xr[q] = tr[g + j + q * h];
                    xi[q] = ti[g + j + q * h];
                    if (q > 0)
                        times(&xr[q], &xi[q], q * j, m, inverse, 0);
                }
                if (r == 4) {
                    four(xr, xi, inverse, yr, yi, 1);
                } else {
                    int64_t ar[4], ai[4], br[4], bi[4];
                    for (k8 = 0; k8 < 4; ++k8) {
                        ar[k8] = xr[k8] + xr[k8 + 4];
                        ai[k8] = xi[k8] + xi[k8 + 4];
                        br[k8] = xr[k8] - xr[k8 + 4];
                        bi[k8] = xi[k8] - xi[k8 + 4];
                        times(&br[k8], &bi[k8], k8, 8, inverse, 1);
                    }
                    four(ar, ai, inverse, yr, yi, 2);         /* the even outputs */
                    four(br, bi, inverse, yr + 1, yi + 1, 2); /* the odd ones */
                }
                for (q = 0; q < r; ++q) {
                    int64_t half = (int64_t)1 << (shift - 1);
                    tr[g + j + q * h] = sat((yr[q] + half) >> shift, 16);
                    ti[g + j + q * h] = sat((yi[q] + half) >> shift, 16);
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

/*
 * mixed_radix.c: a mixed-radix decimation-in-time FFT of 2 3 5^k points
 * (30, 150, 750), its stages of radix 2, 3, then 5 in the order they run,
 * the input in the matching digit-reversed order.  Inputs 1 ... r - 1 of a
 * butterfly are multiplied by W_m^qj (twiddles of 1.0 = 32768, +1 kept as
 * 32767; each part's sum rounded half up from Q15); the radix-3 and radix-5
 * butterflies are the usual small DFTs on the sums and differences of
 * their inputs (s = x1 + x2, x0 - floor(s / 2), the difference times
 * sin 120 degrees; for radix 5 the cosines and sines of 72 and 144
 * degrees), each constant product rounded half up from Q15; the sums kept
 * whole; each output shifted right by 1, 2 or 3 bits (radix 2, 3, 5), half
 * up, and saturated.  The inverse conjugates the twiddles.
 *
 * fftref: --model=fixed --twiddles=computed --twiddle-scale=full --radices=2,3,5* --output-shift=1,2,3*
 * sizes: 30 150 750
 */
#include "construct.h"

const int out_bits = 16;

/* W_n^k in Q15 at the scale 32768 (+1 kept as 32767), conjugated for the
 * inverse. */
static void twiddle(long k, long n, int inverse, int64_t *c, int64_t *d)
{
    double cs, sn;
    cos_sin(k, n, &cs, &sn);
    *c = sat(lround(32768.0 * cs), 16);
    *d = sat(lround(-32768.0 * sn), 16);
    if (inverse)
        *d = -*d;
}

static int64_t mul(int64_t a, int64_t b) { return (a * b + 0x4000) >> 15; }

/* x W_m^e, each part's sum rounded half up from Q15. */
static void times(int64_t *xr, int64_t *xi, long e, long m, int inverse)
{
    int64_t c, d, r;
    twiddle(e, m, inverse, &c, &d);
    r = (*xr * c - *xi * d + 0x4000) >> 15;
    *xi = (*xi * c + *xr * d + 0x4000) >> 15;
    *xr = r;
}

/* The butterfly of radix r on x (twiddled), its outputs in y. */
static void butterfly(int r, int inverse, const int64_t *xr, const int64_t *xi, int64_t *yr,
                      int64_t *yi)
{
    int64_t c1, d1, c2, d2;
    if (r == 2) {
        yr[0] = xr[0] + xr[1];
        yi[0] = xi[0] + xi[1];
        yr[1] = xr[0] - xr[1];
        yi[1] = xi[0] - xi[1];
    } else if (r == 3) {
        int64_t sr = xr[1] + xr[2], si = xi[1] + xi[2], dr, di, mr, mi;
        twiddle(1, 3, inverse, &c1, &d1);
        dr = mul(xr[1] - xr[2], d1);
        di = mul(xi[1] - xi[2], d1);
        mr = xr[0] - (sr >> 1);
        mi = xi[0] - (si >> 1);
        yr[0] = xr[0] + sr;
        yi[0] = xi[0] + si;
        yr[1] = mr - di;
        yi[1] = mi + dr;
        yr[2] = mr + di;
        yi[2] = mi - dr;
    } else {
        int64_t pr = xr[1] + xr[4], pi = xi[1] + xi[4], qr = xr[2] + xr[3], qi = xi[2] + xi[3];
        int64_t ur = xr[1] - xr[4], ui = xi[1] - xi[4], vr = xr[2] - xr[3], vi = xi[2] - xi[3];
        int64_t ar, ai, br, bi, er, ei, fr, fi;
        twiddle(1, 5, inverse, &c1, &d1);
        twiddle(2, 5, inverse, &c2, &d2);
        yr[0] = xr[0] + pr + qr;
        yi[0] = xi[0] + pi + qi;
        ar = xr[0] + mul(pr, c1) + mul(qr, c2); /* the cosines' part of outputs 1 and 4 */
        ai = xi[0] + mul(pi, c1) + mul(qi, c2);
        br = mul(ui, d1) + mul(vi, d2); /* the sines' part */
        bi = -mul(ur, d1) - mul(vr, d2);
        er = xr[0] + mul(pr, c2) + mul(qr, c1); /* of outputs 2 and 3 */
        ei = xi[0] + mul(pi, c2) + mul(qi, c1);
        fr = -mul(ui, d2) + mul(vi, d1);
        fi = mul(ur, d2) - mul(vr, d1);
        yr[1] = ar - br;
        yi[1] = ai - bi;
        yr[4] = ar + br;
        yi[4] = ai + bi;
        yr[2] = er + fr;
        yi[2] = ei + fi;
        yr[3] = er - fr;
        yi[3] = ei - fi;
    }
}

int fft(long n, int inverse, int32_t *re, int32_t *im)
{
    int rad[32], shift[32], s = 0;
    long k;
    for (k = n; k > 1 && s < 32; k /= rad[s++]) {
        rad[s] = s == 0 ? 2 : s == 1 ? 3 : 5;
        shift[s] = s == 0 ? 1 : s == 1 ? 2 : 3;
    }
    if (s < 3)
        return -1;
    return mixed_in_time(n, rad, s, shift, inverse, times, butterfly, re, im);
}

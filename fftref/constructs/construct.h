/*
 * construct.h: what every FFT of this folder shares with main.c. Each .c
 * here is one fixed-point FFT written as a device's author would write it,
 * one arithmetic construct a file; the comment at its top names the fftref
 * options that give its words ("fftref:"), the sizes it is checked at
 * ("sizes:") and, where one file builds several FFTs, the macros that
 * choose them ("variants:", each -DNAME in capitals).
 */
#ifndef CONSTRUCT_H
#define CONSTRUCT_H

#include <math.h>
#include <stdint.h>

/* The bits of an output word. */
extern const int out_bits;

/* The transform of n points in place, 16-bit words in, out_bits-bit words
 * out, the inverse where inverse is set; returns the block exponent (the
 * right shifts applied in all; 0 where the scaling is fixed), or -1 where
 * n is not a size it takes or a file it reads is missing. */
int fft(long n, int inverse, int32_t *re, int32_t *im);

/* The words of a file of hex lines, sign-extended from bits bits; the
 * count, or -1 where the file cannot be read or holds more than max. */
long read_words(const char *name, int bits, int32_t *words, long max);

/* v brought into bits bits by saturation. */
static inline int32_t sat(int64_t v, int bits)
{
    int64_t hi = ((int64_t)1 << (bits - 1)) - 1;
    return (int32_t)(v > hi ? hi : v < -hi - 1 ? -hi - 1 : v);
}

/* cos and sin of 2 pi k / n, exact at the quarter turns. */
static inline void cos_sin(long k, long n, double *c, double *s)
{
    long x = ((k % n) + n) % n, quadrant = 4 * x / n, rest = 4 * x - quadrant * n;
    double phi = 1.5707963267948966 * (double)rest / (double)n;
    double a = rest ? cos(phi) : 1.0, b = rest ? sin(phi) : 0.0;
    *c = quadrant == 0 ? a : quadrant == 1 ? -b : quadrant == 2 ? -a : b;
    *s = quadrant == 0 ? b : quadrant == 1 ? a : quadrant == 2 ? -b : -a;
}

/* The twiddle W_n^k = e^(-2 pi i k / n) in Q15, rounded to nearest
 * (halves away from zero): c = 32767 cos, d = -32767 sin. */
static inline void q15_twiddle(long k, long n, int64_t *c, int64_t *d)
{
    double cs, sn;
    cos_sin(k, n, &cs, &sn);
    *c = (int64_t)lround(32767.0 * cs);
    *d = (int64_t)lround(-32767.0 * sn);
}

/* The points in bit-reversed order (n a power of two). */
static inline void bit_reverse(long n, int32_t *re, int32_t *im)
{
    long i, j = 0;
    for (i = 1; i < n; ++i) {
        long bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j |= bit;
        if (i < j) {
            int32_t t = re[i];
            re[i] = re[j];
            re[j] = t;
            t = im[i];
            im[i] = im[j];
            im[j] = t;
        }
    }
}

/* The radix-4 butterfly of x0 ... x3, u0, u1 = x0 +- x2 and v0, v1 = x1 +-
 * x3, into y[0] = u0 + v0, y[step] = u1 - j v1, y[2 step] = u0 - v0 and
 * y[3 step] = u1 + j v1 (the inverse exchanges -j and +j). */
static inline void radix4(const int64_t *xr, const int64_t *xi, int inverse, int64_t *yr,
                          int64_t *yi, int step)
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

/* The transform of n points in time, of the radices rad[0 .. s - 1] in the
 * order the stages run: the input in the matching digit-reversed order;
 * stage i of span m takes its inputs h = m / rad[i] apart, multiplies
 * inputs 1 ... r - 1 of butterfly j by W_m^qj (times), runs the butterfly
 * (its outputs before their shift) and shifts each output right by
 * shift[i] bits, half up, saturated to 16 bits.  0, or -1 where the
 * radices do not make n points or n is beyond 2^16. */
typedef void times_fn(int64_t *xr, int64_t *xi, long e, long m, int inverse);
typedef void butterfly_fn(int r, int inverse, const int64_t *xr, const int64_t *xi, int64_t *yr,
                          int64_t *yi);

static inline long digit_position(long k, const int *rad, int s, long n)
{
    long r = s > 0 ? rad[s - 1] : 1, m = n / r;
    return s == 0 ? 0 : (k % r) * m + digit_position(k / r, rad, s - 1, m);
}

static inline int mixed_in_time(long n, const int *rad, int s, const int *shift, int inverse,
                                times_fn *times, butterfly_fn *butterfly, int32_t *re,
                                int32_t *im)
{
    static int32_t tr[1 << 16], ti[1 << 16];
    long m = 1, k;
    int i, q;
    for (i = 0; i < s; ++i)
        m *= rad[i];
    if (m != n || n > (1 << 16))
        return -1;
    for (k = 0; k < n; ++k) {
        tr[digit_position(k, rad, s, n)] = re[k];
        ti[digit_position(k, rad, s, n)] = im[k];
    }
    for (m = 1, i = 0; i < s; ++i) {
        long h = m, g, j;
        int r = rad[i];
        m *= r;
        for (g = 0; g < n; g += m) {
            for (j = 0; j < h; ++j) {
                int64_t xr[16], xi[16], yr[16], yi[16], half = ((int64_t)1 << shift[i]) >> 1;
                for (q = 0; q < r; ++q) {
                    xr[q] = tr[g + j + q * h];
                    xi[q] = ti[g + j + q * h];
                    if (q > 0)
                        times(&xr[q], &xi[q], q * j, m, inverse);
                }
                butterfly(r, inverse, xr, xi, yr, yi);
                for (q = 0; q < r; ++q) {
                    tr[g + j + q * h] = sat((yr[q] + half) >> shift[i], 16);
                    ti[g + j + q * h] = sat((yi[q] + half) >> shift[i], 16);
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

#endif

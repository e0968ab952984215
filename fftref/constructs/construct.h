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

#endif
